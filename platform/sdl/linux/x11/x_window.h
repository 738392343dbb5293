// What the backend asks of its X window beyond SDL: the size the server has
// really given it (SDL reports the size it asked for, granted or not) and a
// caption any window manager can read.
#pragma once

#include <SDL.h>

#include <string>

namespace screen::sdl::x11 {

class XWindow {
 public:
  // Main thread, after the window is created. Does nothing off X11.
  void bind(SDL_Window* window);

  // The window's configured size as the X server has it; false off X11.
  bool configured_size(int& width, int& height);
  // Sets WM_NAME from UTF-8 text as Latin-1 or compound text, as X wants
  // it (SDL stores the UTF-8 bytes typed STRING).
  void set_wm_name(const std::string& utf8) const;
  // Whether this event is the server reporting a size for the window other
  // than the last one seen (moves and repeats are not changes).
  bool resized(const SDL_Event& event);

 private:
  void* display_ = nullptr;
  unsigned long window_ = 0;
  int width_ = 0;  // the last size seen
  int height_ = 0;
};

}  // namespace screen::sdl::x11
