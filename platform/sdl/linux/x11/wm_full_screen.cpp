// Watching _NET_WM_STATE through SDL's window-manager events.
#include "sdl/linux/x11/wm_full_screen.h"

#include "sdl/linux/x11/native.h"
#include "sdl/linux/x11/xlib.h"

namespace screen::sdl {

void WmFullScreenWatch::bind(SDL_Window* window) {
  // A newly bound window counts as not full screen, so a full-screen state it already has comes
  // out as ENTERED at the next property event.
  last_ = false;
  const x11::Native native = x11::native_of(window);
  display_ = native.display;
  if (display_ == nullptr) return;
  window_ = native.window;
  state_ = xlib::atom(display_, "_NET_WM_STATE");
  full_screen_ = xlib::atom(display_, "_NET_WM_STATE_FULLSCREEN");
  // Clearing display_ switches changed() off: it then answers NONE to every event.
  if (state_ == 0 || full_screen_ == 0) {
    display_ = nullptr;
    return;
  }
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

WmFullScreenWatch::Change WmFullScreenWatch::changed(const SDL_Event& event) {
  const XEvent* x = display_ != nullptr ? x11::x_event_of(event) : nullptr;
  if (x == nullptr || x->type != PropertyNotify || x->xproperty.window != window_ ||
      x->xproperty.atom != state_) {
    return Change::NONE;
  }
  // The event says that the property changed, not to what, so the list is read back. A change to
  // another state leaves `now` equal to last_.
  const bool now = xlib::window_state_has(display_, window_, full_screen_);
  if (now == last_) return Change::NONE;
  last_ = now;
  return now ? Change::ENTERED : Change::LEFT;
}

}  // namespace screen::sdl
