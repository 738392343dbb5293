// Memory to share with the compositor: a memfd of a given size, sized so
// that a file-size limit is an error the caller sees, never a signal.
#pragma once

#include <cstddef>

namespace screen::native::wayland {

// A new memfd of `size` bytes, zeros throughout (the caller closes it); -1
// when it cannot be had (no memfd, a file-size or memory limit).
int shared_memory(std::size_t size);

}  // namespace screen::native::wayland
