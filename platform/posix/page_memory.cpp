// The page copy's memory on a Unix system: an anonymous mapping, which
// madvise() can empty without unmapping it.
#include <sys/mman.h>

#include "desktop/system.h"

namespace screen::desktop::system {

std::uint8_t* map_pages(std::size_t size) {
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(memory);
}

void unmap_pages(std::uint8_t* pages, std::size_t size) { munmap(pages, size); }

void release_pages(std::uint8_t* pages, std::size_t size) { madvise(pages, size, MADV_DONTNEED); }

}  // namespace screen::desktop::system
