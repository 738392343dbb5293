// The SDL window: opening and closing it, the loop that serves it, the icon
// and full screen. Its events are handled in window_events.cpp.
#include "sdl/window.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/core.h"
#include "desktop/identity.h"
#include "desktop/window_size.h"
#include "sdl/video_driver.h"

#if UPSWING_X11
#include "sdl/linux/x11/wm_full_screen.h"
#include "sdl/linux/x11/x_window.h"
#include "sdl/linux/x11/xlib.h"
#else
#include "sdl/windows/no_x11.h"
#endif

namespace screen::sdl {
namespace {

constexpr int WAIT_MS = 10;  // the updater's longest sleep between passes
// The window class where main() registered none.
constexpr const char* DEFAULT_WINDOW_CLASS = "upswing";

}  // namespace

#if UPSWING_X11
Window::Window()
    : wm_full_screen_(std::make_unique<WmFullScreenWatch>()),
      x_window_(std::make_unique<x11::XWindow>()) {}
#else
Window::Window() = default;
#endif
Window::~Window() = default;

// Whatever it is that cannot be had, memory included, the window does not
// open and the game is told so.
bool Window::open() {
  try {
    return open_window();
  } catch (const std::bad_alloc&) {
    close();
    return false;
  }
}

bool Window::open_window() {
  // Hints and the window class are read by SDL_Init and window creation.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  OneButton::set_hints();
  const char* window_class = *desktop::app_id() != '\0' ? desktop::app_id() : DEFAULT_WINDOW_CLASS;
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", window_class, 1);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", window_class, 1);

  if (!start_video()) return false;
  // Files and text dragged onto the window mean nothing to the game, and SDL
  // copies each one's name into an event for its reader to free: none made.
  for (const Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) {
    SDL_EventState(type, SDL_DISABLE);
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = std::strcmp(driver, "x11") == 0;
  // X11 draws a plain surface cheaply; a renderer there would run on a
  // software GL. Elsewhere SDL backs the window surface with a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, x11 ? "0" : "1");
  const std::string title = desktop::caption();
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH,
                             HEIGHT, SDL_WINDOW_HIDDEN);
  if (window_ == nullptr || SDL_GetWindowSurface(window_) == nullptr) {
    close();
    return false;
  }
#if UPSWING_X11
  x_window_->bind(window_);
  x_window_->set_wm_name(title);
#endif
  fit_window_to_display(true);
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  SDL_DisableScreenSaver();
#if UPSWING_X11
  if (x11) xlib::end_process_when_display_lost();
  wm_full_screen_->bind(window_);
#endif
  updater_wait().bind(window_);

  presenter_ = std::make_unique<Presenter>(window_);
  icon_set_ = false;
  pointer_hidden_ = false;
  input_ = desktop::WindowInput{};
  return true;
}

void Window::set_icon() {
  const desktop::Icon icon = desktop::window_icon();
  if (icon.rgba == nullptr) return;
  // SDL only reads the pixels; the surface borrows them for this call.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba), icon.width,
                                         icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void Window::close() {
  one_button_.stop();
  updater_wait().unbind();
  presenter_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
}

void Window::serve() {
  for (;;) {
    if (updater_wait().sleep(WAIT_MS)) SDL_PumpEvents();
    handle_queued();
    if (!serve_requests()) return;
    if (presenter_->needs_whole_page()) fit_picture_to_window();
    const bool presented = presenter_->pass();
    // Replies to the upload may have brought input along, past the socket.
    if (presented) pump();
    // Drawing the icon and finding the controllers take a while: not
    // before the first picture.
    if (presented && !icon_set_) {
      set_icon();
      icon_set_ = true;
      one_button_.start_controllers();
    }
  }
}

void Window::pump() {
  SDL_PumpEvents();
  handle_queued();
}

void Window::handle_queued() {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    // Once the window is up, the typed-key queue is all that allocates
    // here: a key typed as memory runs out is lost, not the program.
    try {
      handle(event);
    } catch (const std::bad_alloc&) {
    }
  }
}

bool Window::serve_requests() {
  const desktop::Asked asked = desktop::serve_requests();
  if (asked.game_done) return false;
  if (asked.hide_pointer && !pointer_hidden_) {
    SDL_ShowCursor(SDL_DISABLE);
    pointer_hidden_ = true;
  }
  return true;
}

void Window::fit_picture_to_window() {
#if UPSWING_X11
  int width = 0;
  int height = 0;
  if (x_window_->configured_size(width, height)) presenter_->limit_to(width, height);
#endif
}

bool Window::full_screen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::toggle_full_screen() {
  const bool leaving = full_screen();
  SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  presenter_->invalidate();
  // The display's scale may have changed meanwhile.
  if (leaving) fit_window_to_display(false);
}

void Window::fit_window_to_display(bool centre) {
  const double display = display_scale(window_);
  if (display <= 0 || full_screen()) return;  // the desktop's to size
  const int index = SDL_GetWindowDisplayIndex(window_);
  SDL_Rect usable{};
  if (index < 0 || SDL_GetDisplayUsableBounds(index, &usable) != 0) return;
  // The frame around the client area (all 0 where SDL cannot tell).
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
  const int room_width = usable.w - left - right;
  const int room_height = usable.h - top - bottom;
  const desktop::WindowSize size = desktop::window_size(display, room_width, room_height);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width != size.width || height != size.height) {
    SDL_SetWindowSize(window_, size.width, size.height);
    if (presenter_) presenter_->invalidate();
  }
  if (!centre) return;
  // The whole window, frame and all, in the middle of the work area.
  SDL_SetWindowPosition(window_, usable.x + left + (room_width - size.width) / 2,
                        usable.y + top + (room_height - size.height) / 2);
}

}  // namespace screen::sdl
