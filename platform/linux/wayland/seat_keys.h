// The keyboard of the compositor's seat: physical keys by their evdev codes
// into the held-key states, typed characters through xkbcommon from the
// compositor's keymap (Compose sequences from the locale, once the first
// picture is up), auto-repeat from the compositor's rate with a timer of our
// own, all of it through the window's input rules (desktop/window_input.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/window_input.h"

struct wl_keyboard;
struct xkb_compose_state;
struct xkb_compose_table;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace screen::native::wayland {

class Keys {
 public:
  // `full_screen` switches the window to full screen and back (Alt+Enter).
  Keys(desktop::WindowInput& input, std::function<void()> full_screen)
      : input_(input), full_screen_(std::move(full_screen)) {}
  ~Keys();
  Keys(const Keys&) = delete;
  Keys& operator=(const Keys&) = delete;

  // Starts listening to the seat's keyboard; detach() lets go of it (the
  // seat has none any more) and of every key it held.
  void attach(wl_keyboard* keyboard);
  void detach();
  bool attached() const { return keyboard_ != nullptr; }
  // Loads the Compose table of the locale (a few ms, so not at start: a
  // moment after the title, or at the first key pressed before that).
  void load_compose();
  // Milliseconds until the next auto-repeat, -1 for none.
  int timeout_ms() const;
  // Queues the auto-repeat that is due, if one is.
  void tick();
  // Whether Alt is down now, as the keymap's state has it.
  bool alt_held() const;

  // The keyboard's events (the listener's).
  void keymap(std::uint32_t format, int fd, std::uint32_t size);
  void entered();
  void left();
  void key(std::uint32_t code, bool down);
  void modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                 std::uint32_t group);
  void repeat_info(std::int32_t rate, std::int32_t delay);

 private:
  void pressed(std::uint32_t code);
  void released(std::uint32_t code);
  void down(std::uint32_t code, bool repeat);
  std::string typed(std::uint32_t keycode, bool ctrl, bool repeat) const;

  desktop::WindowInput& input_;
  std::function<void()> full_screen_;
  wl_keyboard* keyboard_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  xkb_compose_table* compose_table_ = nullptr;
  xkb_compose_state* compose_ = nullptr;
  bool compose_tried_ = false;
  // Auto-repeat: the key repeating (0 for none), when it next repeats, and
  // the compositor's rate (per second; 0: no repeat) and delay (ms).
  std::uint32_t repeating_ = 0;
  std::int64_t next_repeat_ms_ = 0;
  std::int32_t rate_ = 25;
  std::int32_t delay_ms_ = 600;
};

}  // namespace screen::native::wayland
