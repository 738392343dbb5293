// The updater's picture pass on its own, for the benchmark: no game thread
// and no events, just the pass the window backend runs after drawing. No SDL
// in this header, so the benchmark needs no SDL of its own.
#pragma once

#include <bitset>
#include <memory>
#include <string>

#include "platform/screen.h"

namespace screen::sdl {

class UpdaterRig {
 public:
  // Opens a 640 x 480 window on the X display when there is one; otherwise
  // the pass draws into plain memory (conversion only, no upload).
  UpdaterRig();
  ~UpdaterRig();
  UpdaterRig(const UpdaterRig&) = delete;
  UpdaterRig& operator=(const UpdaterRig&) = delete;

  // What a pass reaches: "conversion + upload to an x11 window surface, ..."
  // or "conversion alone (no display)".
  std::string what() const;

  // One updater pass: under core::lock() take the rows the core's page has
  // marked changed, then convert them and upload them to the window.
  void pass();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace screen::sdl
