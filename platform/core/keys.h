// How a backend turns keyboard events into the two key views: the set-1 scan
// code of a physical key, and what a press or a typed text queues. Keys are
// named by their USB HID usage, which SDL's scan codes are and the browser's
// key codes map onto, so every backend shares one table.
#pragma once

#include <string>

namespace screen::core {

// The first of an extended key's two characters in the key queue.
constexpr char EXTENDED = '\xFF';
// What the window's close button queues (a desktop's other requests to
// close the window too): an extended key of its own.
inline constexpr char CLOSE_KEY[] = {EXTENDED, 'k', '\0'};

// The PC set-1 scan code of the key with this USB usage, 0 when the key has
// none. Extended (E0-prefixed) keys give their base code: Up 72, Right Ctrl 29.
int set1_code(int usage);

struct Modifiers {
  bool ctrl = false;
  bool alt = false;
  bool num_lock = false;
};

// What pressing (or auto-repeating) the key queues, besides any text the
// press types: Esc, Enter, Backspace, Tab and Ctrl+letter as their control
// codes, the extended keys as "\xFF" + their set-1 code; "" when the key
// queues nothing of its own (printable keys arrive as text). Alt+Enter and
// Alt+F4 queue nothing: the one switches full screen, the other is the close
// request the backend swallows.
std::string key_press_queues(int usage, Modifiers modifiers);

// Whether the press is Alt+Enter (either Enter), which switches full screen.
bool asks_full_screen(int usage, Modifiers modifiers);

// The character one typed code point queues, 0 when it queues none (see
// text_queues).
char typed_character(char32_t code_point);

// The keys a typed UTF-8 text queues, one character each: printable ASCII as
// itself, Latin-1 letters and signs as their code page 437 character; other
// characters are dropped.
std::string text_queues(const char* utf8);

}  // namespace screen::core
