// The SDL window: video start-up, opening and closing, its events (keys,
// focus, close requests, full screen) and the loop that serves it until the
// game is done. Main thread only.
#pragma once

#include <SDL.h>

#include <memory>

#include "desktop/frame.h"
#include "desktop/window_input.h"
#include "sdl/one_button.h"
#include "sdl/presenter.h"

namespace screen::sdl {

class WmFullScreenWatch;
namespace x11 {
class XWindow;
}

class Window : public desktop::Window {
 public:
  Window();
  ~Window() override;

  // Starts SDL's video and shows the window; false, with SDL shut down
  // again, when there is no display to show it on or when what it takes
  // (memory among it) cannot be had.
  bool open() override;
  void close() override;
  // Serves the window until the game is done.
  void serve() override;

 private:
  bool open_window();
  void set_icon();
  // Has the next new surface show the picture in what the window really
  // is, not in the size SDL asked for.
  void fit_picture_to_window();
  void handle(const SDL_Event& event);
  void handle_window_event(const SDL_WindowEvent& event);
  void handle_key_down(const SDL_KeyboardEvent& event);
  void toggle_full_screen();
  bool full_screen() const;
  // Where the desktop leaves the window's size to the program (Windows):
  // the client area a whole multiple of the page by the display's scale
  // that fits its work area (desktop::window_size); `centre` also puts the
  // window in the middle of that area. Not in full screen.
  void fit_window_to_display(bool centre);
  // Has SDL read what the X connection brought, then handles every event.
  void pump();
  void handle_queued();
  // Answers the game's requests; false once the game is done.
  bool serve_requests();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  bool icon_set_ = false;
  bool pointer_hidden_ = false;
  desktop::WindowInput input_;
  OneButton one_button_;
  std::unique_ptr<WmFullScreenWatch> wm_full_screen_;  // only where built with X11
  std::unique_ptr<x11::XWindow> x_window_;             // likewise
};

}  // namespace screen::sdl
