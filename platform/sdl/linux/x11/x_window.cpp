// The X window's real size and WM_NAME through the Xlib SDL loaded.
#include "sdl/linux/x11/x_window.h"

#include "sdl/linux/x11/native.h"
#include "sdl/linux/x11/xlib.h"

namespace screen::sdl::x11 {

void XWindow::bind(SDL_Window* window) {
  const Native native = native_of(window);
  display_ = native.display;
  if (display_ == nullptr) return;
  window_ = native.window;
  // No X window is 0 x 0, so the first ConfigureNotify counts as a resize unless configured_size()
  // has stored that size before.
  width_ = height_ = 0;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool XWindow::configured_size(int& width, int& height) {
  // The answer is kept in width_ and height_ as well, so resized() does not report a size the
  // caller already got here. A failed request leaves the last size standing.
  if (display_ == nullptr || !xlib::window_size(display_, window_, width_, height_)) return false;
  width = width_;
  height = height_;
  return true;
}

void XWindow::set_wm_name(const std::string& utf8) const {
  if (display_ != nullptr) xlib::set_wm_name(display_, window_, utf8);
}

bool XWindow::resized(const SDL_Event& event) {
  const XEvent* x = display_ != nullptr ? x_event_of(event) : nullptr;
  if (x == nullptr || x->type != ConfigureNotify || x->xconfigure.window != window_) return false;
  // Either side differing is enough: after 640 x 480, an event with 640 x 400 passes.
  if (x->xconfigure.width == width_ && x->xconfigure.height == height_) return false;
  width_ = x->xconfigure.width;
  height_ = x->xconfigure.height;
  return true;
}

}  // namespace screen::sdl::x11
