// Watching _NET_WM_STATE through SDL's window-manager events.
#include "sdl/x11/wm_full_screen.h"

#include <SDL_syswm.h>

#include "sdl/x11/xlib.h"

namespace screen::sdl {

// Turns property notices on the bound window into one ENTERED or LEFT for each real change of its
// full-screen state. Where bind() finds no X11 window or cannot get an atom, display_ is null and
// changed() answers NONE.
void WmFullScreenWatch::bind(SDL_Window* window) {
  display_ = nullptr;
  last_ = false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  window_ = info.info.x11.window;
  state_ = xlib::atom(display_, "_NET_WM_STATE");
  full_screen_ = xlib::atom(display_, "_NET_WM_STATE_FULLSCREEN");
  if (state_ == 0 || full_screen_ == 0) {
    display_ = nullptr;
    return;
  }
  // SDL keeps these events off by default; without them changed() would see no X event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

WmFullScreenWatch::Change WmFullScreenWatch::changed(const SDL_Event& event) {
  if (display_ == nullptr || event.type != SDL_SYSWMEVENT) return Change::NONE;
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return Change::NONE;
  const XEvent& x = message->msg.x11.event;
  if (x.type != PropertyNotify || x.xproperty.window != window_ || x.xproperty.atom != state_) {
    return Change::NONE;
  }
  // The notice does not say which state changed, so the property is read afresh: maximising alone
  // leaves `now` equal to last_.
  const bool now = xlib::window_state_has(display_, window_, full_screen_);
  if (now == last_) return Change::NONE;
  last_ = now;
  return now ? Change::ENTERED : Change::LEFT;
}

}  // namespace screen::sdl
