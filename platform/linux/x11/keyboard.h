// The X keyboard as the game reads it: held keys by their physical key (the
// keycode, never the keysym the layout gives it) and typed characters from
// the layout, through XKB and xkbcommon. No input method and no Compose
// table: the game types single characters.
#pragma once

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/keys.h"

namespace screen::native::x11 {

class Keyboard {
 public:
  ~Keyboard();

  // Sets up XKB on the connection (detectable auto-repeat: a held key sends
  // presses alone, no releases between them) and loads the layout. False
  // without XKB; keys then still hold by keycode but type nothing.
  bool start(xcb_connection_t* connection);
  // The event code XKB's events come with (0 without XKB).
  std::uint8_t event_base() const { return event_base_; }
  // One of XKB's events: the layout or the modifiers changed.
  void handle_xkb(const xcb_generic_event_t& event);

  // What a key event means; `repeat` for a press of a key already down
  // (detectable auto-repeat sends presses alone while a key is held).
  struct Press {
    int usage = 0;
    bool repeat = false;
    core::Modifiers modifiers;
    std::string typed;  // what the layout types (linux/typed_keys.h)
  };
  Press press(std::uint8_t keycode);
  // The usage of the released key.
  int release(std::uint8_t keycode);
  // The focus came back: which keys are down now, as the server has it. A
  // key that went down while the focus was elsewhere sends repeats, which
  // are no presses.
  void resync();
  bool alt_held() const;

 private:
  bool load_keymap();

  xcb_connection_t* connection_ = nullptr;
  std::uint8_t event_base_ = 0;
  std::int32_t device_ = -1;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  std::array<bool, 256> down_{};
};

}  // namespace screen::native::x11
