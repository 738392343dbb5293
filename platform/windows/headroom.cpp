// No trial on Windows: the libraries that crash on a failed allocation are
// X11's, and the window starts without them here.
#include "desktop/headroom.h"

namespace screen::desktop {

bool address_space_for(std::size_t) { return true; }

}  // namespace screen::desktop
