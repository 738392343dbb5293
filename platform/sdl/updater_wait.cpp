// The updater's sleep: the X socket where there is one, else SDL's own wait.
#include "sdl/updater_wait.h"

#if UPSWING_X11
#include "sdl/linux/x11/socket_wait.h"
#else
#include "sdl/windows/no_x11.h"
#endif

namespace screen::sdl {

#if UPSWING_X11
UpdaterWait::UpdaterWait() : x11_(std::make_unique<x11::SocketWait>()) {}
#else
UpdaterWait::UpdaterWait() = default;
#endif
UpdaterWait::~UpdaterWait() = default;

void UpdaterWait::bind([[maybe_unused]] SDL_Window* window) {
#if UPSWING_X11
  x11_->bind(window);
#endif
}

void UpdaterWait::unbind() {
#if UPSWING_X11
  x11_->unbind();
#endif
}

void UpdaterWait::wake() {
#if UPSWING_X11
  if (x11_->wake()) return;
#endif
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

bool UpdaterWait::sleep(int timeout_ms) {
#if UPSWING_X11
  if (x11_->bound()) return x11_->sleep(timeout_ms);
#endif
  SDL_WaitEventTimeout(nullptr, timeout_ms);  // reads events itself
  return false;
}

}  // namespace screen::sdl
