// The X11 display when an X server takes us.
#include "linux/display.h"
#include "linux/x11/x_display.h"

namespace screen::native {

std::unique_ptr<Display> connect_x11() {
  auto connection = x11::Connection::open();
  if (connection == nullptr) return nullptr;
  return std::make_unique<x11::XDisplay>(std::move(connection));
}

}  // namespace screen::native
