// A trial mapping of the memory the window's start will take.
#include <sys/mman.h>

#include "desktop/headroom.h"

namespace screen::desktop {

bool address_space_for(std::size_t bytes) {
  // Writable private memory counts against both RLIMIT_AS and RLIMIT_DATA;
  // MAP_NORESERVE keeps the trial from claiming swap or overcommit.
  void* trial = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (trial == MAP_FAILED) return false;
  munmap(trial, bytes);
  return true;
}

}  // namespace screen::desktop
