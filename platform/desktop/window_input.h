// What a desktop window's input does to both key views, one rule for every
// desktop display (X11, Wayland, SDL): each display reads its own events and
// translates them into these calls, as it translates its key codes through
// the one key table. Keys held by their physical key and queued as the
// display's translation says, the left mouse button as Space, the focus and
// minimising under core::Keyboard's focus rule, Alt+Enter asked for, Alt+F4
// told from the close button. Updater (main) thread only; it takes
// core::lock() itself.
#pragma once

#include <string>

#include "core/keys.h"
#include "desktop/alt_f4.h"

namespace screen::desktop {

class WindowInput {
 public:
  // A key going down as the display read it.
  struct Key {
    int usage = 0;              // the physical key's USB usage
    core::Modifiers modifiers;  // held as it went down
    bool repeat = false;        // an auto-repeat of a key already down
    // What it queues: an extended key's two characters ("\xFF" + code) as
    // one key, else one key a character ("" for nothing).
    std::string queues;
  };

  // The key went down or repeats. True when it asks for full screen
  // (Alt+Enter, not its repeats): the display switches, and nothing is
  // queued. While the window has not the keys (no focus, minimised) nothing
  // is held or queued.
  bool key_down(const Key& key);
  void key_up(int usage);
  // Text typed apart from any key (SDL's text input), one key a character.
  void text(const std::string& keys);
  // The left mouse button over the picture: Space, held while down, one
  // space typed a press.
  void button(bool down);
  void focus(bool gained);
  void minimised(bool minimised);
  // The window's close request (its close box, WM_DELETE_WINDOW): queues
  // the close key, unless it stands for Alt+F4 (`alt_held`: Alt is down as
  // it arrives), which neither closes nor queues.
  void close_asked(bool alt_held);

  // Whether keys typed now are the window's: focused and not minimised.
  bool has_keys() const { return focused_ && !minimised_; }

 private:
  void queue(const std::string& keys);

  AltF4Watch alt_f4_;
  bool focused_ = true;
  bool minimised_ = false;
};

}  // namespace screen::desktop
