// The updater's copy of the page: the rows one pass takes under the lock and
// shows outside it. Only the rows of the current pass are ever read from it,
// so after a pass over many rows its memory goes back to the system, and at
// rest the updater keeps no second page resident.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace screen::desktop {

class PageCopy {
 public:
  PageCopy();
  ~PageCopy();
  PageCopy(const PageCopy&) = delete;
  PageCopy& operator=(const PageCopy&) = delete;

  // WIDTH x HEIGHT colour indexes; valid for the rows of the last take().
  const std::uint8_t* data() const { return memory_; }

  // Copies the rows drawing marked changed, and the rows `also` names, from
  // the core's page, clears the marks and returns which rows they were. The
  // caller holds core::lock(), for as short a time as this takes.
  std::bitset<HEIGHT> take(const std::bitset<HEIGHT>& also);
  // The same with every row (`all`) or only the changed ones.
  std::bitset<HEIGHT> take(bool all) {
    return take(all ? ~std::bitset<HEIGHT>{} : std::bitset<HEIGHT>{});
  }

  // Call once the pass has shown its rows: drops the copy's pages after a
  // pass over many rows (their contents are not needed again).
  void done_with(const std::bitset<HEIGHT>& rows);

 private:
  std::uint8_t* memory_ = nullptr;
  bool mapped_ = false;
  std::vector<std::uint8_t> fallback_;  // if the mapping cannot be had
};

}  // namespace screen::desktop
