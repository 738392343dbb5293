// The native Linux backend's entry: the desktop frame (desktop/frame.h)
// serving a window on the Wayland compositor or the X server.
#include <memory>

#include "desktop/frame.h"
#include "linux/window.h"
#include "platform/screen.h"

namespace screen {
namespace {

std::unique_ptr<desktop::Window> make_window() { return std::make_unique<native::Window>(); }

const desktop::Backend NATIVE_BACKEND = {&make_window, &native::Window::wake};

}  // namespace

int run_platform(int (*game)()) { return desktop::run(game, NATIVE_BACKEND); }

bool open_screen() { return desktop::open_screen(); }

void hide_pointer() { desktop::hide_pointer(); }

}  // namespace screen
