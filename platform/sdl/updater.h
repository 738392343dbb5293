// The window updater's pass: under core::lock() take the rows drawing marked
// into the updater's copy, then convert and upload them outside the lock.
// One Updater a window, main thread only; wake_updater() from any thread.
#pragma once

#include <SDL.h>

#include "sdl/page_copy.h"
#include "sdl/presenter.h"
#include "sdl/updater_wait.h"

namespace screen::sdl {

// The updater's sleep, shared by the window (which sleeps on it) and the
// drawing hook (which wakes it).
UpdaterWait& updater_wait();

// Any thread: asks for a pass soon. A burst of calls before the pass wakes
// the updater once.
void wake_updater();

class Updater {
 public:
  explicit Updater(SDL_Window* window) : presenter_(window) {}

  // The window's surface is gone (size or mode change): the next pass
  // redraws everything.
  void invalidate() { presenter_.invalidate(); }
  // The part of the surface the window really shows (see Presenter).
  void limit_to(int width, int height) { presenter_.limit_to(width, height); }
  // Whether the next pass binds a new surface (and so reads limit_to()).
  bool needs_whole_page() const { return presenter_.needs_whole_page(); }
  // The window's contents were lost (exposed): upload them again.
  void repaint() { presenter_.repaint(); }

  // One pass; returns whether anything went to the window. The caller has
  // not taken core::lock().
  bool pass();

 private:
  Presenter presenter_;
  PageCopy shown_;  // the rows this pass shows
};

}  // namespace screen::sdl
