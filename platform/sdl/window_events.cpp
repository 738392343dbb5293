// The window's events: keys into both keyboard views, focus and minimising,
// close requests (Alt+F4 told apart), and full screen asked by the desktop.
// The mouse and the game controllers go to the one button (one_button.cpp).
#include <mutex>
#include <string>

#include "core/core.h"
#include "core/keys.h"
#include "sdl/window.h"

#if UPSWING_X11
#include "sdl/x11/wm_full_screen.h"
#include "sdl/x11/x_window.h"
#endif

namespace screen::sdl {
namespace {

const std::string CLOSE_KEY =
    "\xFF"
    "k";

bool is_alt(SDL_Scancode key) { return key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT; }

}  // namespace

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
      alt_f4_.key_up(is_alt(event.key.keysym.scancode), event.key.timestamp);
      if (const int code = core::set1_code(event.key.keysym.scancode)) {
        std::lock_guard<std::mutex> guard(core::lock());
        core::keyboard().release(code, core::KEYBOARD);
      }
      break;
    case SDL_TEXTINPUT: {
      if (!focused_ || minimised_) break;
      const std::string keys = core::text_queues(event.text.text);
      std::lock_guard<std::mutex> guard(core::lock());
      for (char key : keys) core::keyboard().push(std::string(1, key));
      break;
    }
    case SDL_QUIT:  // a desktop's request to end us: the same as the close button
    {
      std::lock_guard<std::mutex> guard(core::lock());
      core::keyboard().push(CLOSE_KEY);
      break;
    }
    default:
      break;
  }
}

void Window::handle_window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: {
      // Alt+F4 neither closes nor queues: its close request is swallowed.
      if (alt_f4_.close_is_alt_f4((SDL_GetModState() & KMOD_ALT) != 0, event.timestamp)) break;
      std::lock_guard<std::mutex> guard(core::lock());
      core::keyboard().push(CLOSE_KEY);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
      focused_ = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      std::lock_guard<std::mutex> guard(core::lock());
      core::keyboard().focus(focused_);
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED: {
      minimised_ = true;
      std::lock_guard<std::mutex> guard(core::lock());
      core::keyboard().release_all();
      break;
    }
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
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
  const bool alt = (key.mod & KMOD_ALT) != 0;
  alt_f4_.key_down(is_alt(key.scancode), key.scancode == SDL_SCANCODE_F4, alt, event.timestamp);
  if (!focused_ || minimised_) return;
  core::Modifiers modifiers;
  modifiers.ctrl = (key.mod & KMOD_CTRL) != 0;
  modifiers.alt = alt;
  modifiers.num_lock = (key.mod & KMOD_NUM) != 0;
  if (core::asks_full_screen(key.scancode, modifiers) && !event.repeat) toggle_full_screen();
  const std::string queued = core::key_press_queues(key.scancode, modifiers);
  const int code = core::set1_code(key.scancode);
  std::lock_guard<std::mutex> guard(core::lock());
  if (code != 0) core::keyboard().press(code, core::KEYBOARD);
  if (!queued.empty()) core::keyboard().push(queued);
}

}  // namespace screen::sdl
