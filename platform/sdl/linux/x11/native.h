// The X display, window and events beneath an SDL window on X11.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

namespace screen::sdl::x11 {

struct Native {
  void* display = nullptr;  // null off X11
  unsigned long window = 0;
};

// The X display and window SDL made for `window`.
inline Native native_of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

// The X event an SDL window-manager event carries (SDL hands them over only
// once SDL_SYSWMEVENT is enabled); null for any other event.
inline const XEvent* x_event_of(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT) return nullptr;
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return nullptr;
  return &message->msg.x11.event;
}

}  // namespace screen::sdl::x11
