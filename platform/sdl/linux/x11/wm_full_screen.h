// Full screen asked through the window manager rather than by Alt+Enter: a
// pager or `wmctrl -b add,fullscreen` sets the window's _NET_WM_STATE, which
// SDL does not report. A window of fixed size stays 640 x 480 under such a
// request until SDL itself switches to full screen (and lifts the size
// hints), so the backend follows the manager's state with SDL's.
#pragma once

#include <SDL.h>

namespace screen::sdl {

class WmFullScreenWatch {
 public:
  // Main thread. Has SDL hand over the X events when the window is on X11.
  void bind(SDL_Window* window);

  enum class Change { NONE, ENTERED, LEFT };
  // For every event: whether the window manager just put the window in full
  // screen or took it out. Only changes count, so a state that lags behind
  // an Alt+Enter of ours is not taken for a request.
  Change changed(const SDL_Event& event);

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long state_ = 0;        // the _NET_WM_STATE atom
  unsigned long full_screen_ = 0;  // _NET_WM_STATE_FULLSCREEN
  bool last_ = false;
};

}  // namespace screen::sdl
