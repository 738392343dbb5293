// The window's events: keys into both keyboard views, focus and minimising,
// close requests (Alt+F4 told apart), and full screen asked by the desktop.
// The mouse and the game controllers go to the one button (one_button.cpp).
#include <mutex>
#include <string>

#include "core/core.h"
#include "core/keys.h"
#include "sdl/window.h"

#if UPSWING_X11
#include "sdl/linux/x11/wm_full_screen.h"
#include "sdl/linux/x11/x_window.h"
#endif

namespace screen::sdl {

void Window::handle(const SDL_Event& event) {
#if UPSWING_X11
  // The size SDL asked for is not always the size granted: the server's word.
  if (x_window_->resized(event)) presenter_->invalidate();
  switch (wm_full_screen_->changed(event)) {
    case WmFullScreenWatch::Change::ENTERED:
      if (!full_screen()) toggle_full_screen();
      return;
    case WmFullScreenWatch::Change::LEFT:
      if (full_screen()) toggle_full_screen();
      return;
    case WmFullScreenWatch::Change::NONE:
      break;
  }
#endif
  if (one_button_.handle(event)) return;
  switch (event.type) {
    case SDL_WINDOWEVENT:
      handle_window_event(event.window);
      break;
    case SDL_KEYDOWN:
      handle_key_down(event.key);
      break;
    case SDL_KEYUP:
      input_.key_up(event.key.keysym.scancode);
      break;
    case SDL_TEXTINPUT:
      input_.text(core::text_queues(event.text.text));
      break;
    case SDL_QUIT:  // a desktop's request to end us: the same as the close button
    {
      std::lock_guard<std::mutex> guard(core::lock());
      core::keyboard().push(core::CLOSE_KEY);
      break;
    }
    default:
      break;
  }
}

void Window::handle_window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      input_.close_asked((SDL_GetModState() & KMOD_ALT) != 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input_.focus(event.event == SDL_WINDOWEVENT_FOCUS_GAINED);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      input_.minimised(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      input_.minimised(false);
      presenter_->repaint();
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // The maximise box asks for the whole display: full screen, not a
      // bigger window.
      if (!full_screen()) {
        SDL_RestoreWindow(window_);
        toggle_full_screen();
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      presenter_->invalidate();
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      // Moved onto a monitor of another scale, perhaps: Windows keeps the
      // client area's pixels, and the window takes the new monitor's multiple.
      fit_window_to_display(false);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      presenter_->repaint();
      break;
    default:
      break;
  }
}

void Window::handle_key_down(const SDL_KeyboardEvent& event) {
  const SDL_Keysym& key = event.keysym;
  desktop::WindowInput::Key down;
  down.usage = key.scancode;
  down.modifiers.ctrl = (key.mod & KMOD_CTRL) != 0;
  down.modifiers.alt = (key.mod & KMOD_ALT) != 0;
  down.modifiers.num_lock = (key.mod & KMOD_NUM) != 0;
  down.repeat = event.repeat != 0;
  // What the key queues of its own; its text comes as SDL's text input.
  down.queues = core::key_press_queues(key.scancode, down.modifiers);
  if (input_.key_down(down)) toggle_full_screen();
}

}  // namespace screen::sdl
