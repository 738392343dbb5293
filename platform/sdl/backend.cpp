// The SDL backend's entry: the desktop frame (desktop/frame.h) serving an SDL
// window, woken through the updater's sleep.
#include <memory>

#include "desktop/frame.h"
#include "platform/screen.h"
#include "sdl/presenter.h"
#include "sdl/window.h"

namespace screen {
namespace {

std::unique_ptr<desktop::Window> make_window() { return std::make_unique<sdl::Window>(); }

const desktop::Backend SDL_BACKEND = {&make_window, &sdl::wake_updater};

}  // namespace

int run_platform(int (*game)()) { return desktop::run(game, SDL_BACKEND); }

bool open_screen() { return desktop::open_screen(); }

void hide_pointer() { desktop::hide_pointer(); }

}  // namespace screen
