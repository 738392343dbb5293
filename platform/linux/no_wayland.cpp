// A build without the Wayland display: no compositor ever answers.
#include "linux/display.h"

namespace screen::native {

std::unique_ptr<Display> connect_wayland() { return nullptr; }

}  // namespace screen::native
