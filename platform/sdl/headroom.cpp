// A trial mapping of the memory the window's start will take.
#include "sdl/headroom.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace screen::sdl {

bool address_space_for([[maybe_unused]] std::size_t bytes) {
#ifdef _WIN32
  return true;  // no limit of this kind to run into
#else
  // Writable private memory counts against both RLIMIT_AS and RLIMIT_DATA;
  // MAP_NORESERVE keeps the trial from claiming swap or overcommit.
  void* trial = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (trial == MAP_FAILED) return false;
  munmap(trial, bytes);
  return true;
#endif
}

}  // namespace screen::sdl
