// The X11 display (to come): no X server answers yet.
#include "linux/display.h"

namespace screen::native {

std::unique_ptr<Display> connect_x11() { return nullptr; }

}  // namespace screen::native
