// The page copy's memory on Windows: committed pages of their own, which
// MEM_RESET marks as not worth keeping and VirtualUnlock() (on pages never
// locked) takes out of the working set, as madvise() does elsewhere.
#include <windows.h>

#include "desktop/system.h"

namespace screen::desktop::system {

std::uint8_t* map_pages(std::size_t size) {
  return static_cast<std::uint8_t*>(
      VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void unmap_pages(std::uint8_t* pages, std::size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

void release_pages(std::uint8_t* pages, std::size_t size) {
  VirtualAlloc(pages, size, MEM_RESET, PAGE_READWRITE);
  VirtualUnlock(pages, size);
}

}  // namespace screen::desktop::system
