// The scan-code table of a standard 104/105-key PC keyboard and the rules for
// what a key press or a typed text puts in the key queue.
#include "sdl/keys.h"

#include <SDL_scancode.h>

#include <array>
#include <cstdint>

namespace screen::sdl {
namespace {

constexpr char EXTENDED = '\xFF';

struct Entry {
  SDL_Scancode usage;
  std::uint8_t code;
};

// Set-1 make codes; extended keys listed with their E0-less base code.
constexpr Entry SET1[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},  // ISO keyboards: the key left of Enter
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},  // the 105th key, left of Z
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    // Extended keys: E0 + the base code.
    {SDL_SCANCODE_KP_ENTER, 28},
    {SDL_SCANCODE_RCTRL, 29},
    {SDL_SCANCODE_KP_DIVIDE, 53},
    {SDL_SCANCODE_PRINTSCREEN, 55},
    {SDL_SCANCODE_RALT, 56},
    {SDL_SCANCODE_PAUSE, 69},  // E1 1D 45: the base code is NumLock's
    {SDL_SCANCODE_HOME, 71},
    {SDL_SCANCODE_UP, 72},
    {SDL_SCANCODE_PAGEUP, 73},
    {SDL_SCANCODE_LEFT, 75},
    {SDL_SCANCODE_RIGHT, 77},
    {SDL_SCANCODE_END, 79},
    {SDL_SCANCODE_DOWN, 80},
    {SDL_SCANCODE_PAGEDOWN, 81},
    {SDL_SCANCODE_INSERT, 82},
    {SDL_SCANCODE_DELETE, 83},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
};

const std::array<std::uint8_t, SDL_NUM_SCANCODES>& set1_table() {
  static const auto table = [] {
    std::array<std::uint8_t, SDL_NUM_SCANCODES> t{};
    for (const Entry& e : SET1) t[e.usage] = e.code;
    return t;
  }();
  return table;
}

bool is_extended_key(int usage) {
  switch (usage) {
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
      return true;
    default:
      return usage >= SDL_SCANCODE_F1 && usage <= SDL_SCANCODE_F12;
  }
}

// The keypad's digits and point act as the cursor keys while NumLock is off.
bool is_keypad_cursor_key(int usage) {
  return usage >= SDL_SCANCODE_KP_1 && usage <= SDL_SCANCODE_KP_PERIOD &&
         usage != SDL_SCANCODE_KP_5;
}

// Latin-1 U+00A0..U+00FF as code page 437; 0 where it has no such character.
// The no-break space (437's 255) is dropped: a lone 255 would read as the
// first half of an extended key.
constexpr std::uint8_t LATIN1_TO_CP437[96] = {
    0,   173, 155, 156, 0,   157, 0,   0,   0,   0,   166, 174, 170, 0,   0,   0,
    248, 241, 253, 0,   0,   230, 0,   250, 0,   0,   167, 175, 172, 171, 0,   168,
    0,   0,   0,   0,   142, 143, 146, 128, 0,   144, 0,   0,   0,   0,   0,   0,
    0,   165, 0,   0,   0,   0,   153, 0,   0,   0,   0,   0,   154, 0,   0,   225,
    133, 160, 131, 0,   132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139,
    0,   164, 149, 162, 147, 0,   148, 246, 0,   151, 163, 150, 129, 0,   0,   152,
};

// The character one code point types, 0 for none.
char typed_character(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(LATIN1_TO_CP437[c - 0xA0]);
  return 0;
}

}  // namespace

int set1_code(int usage) {
  if (usage < 0 || usage >= SDL_NUM_SCANCODES) return 0;
  return set1_table()[usage];
}

std::string key_press_queues(int usage, Modifiers modifiers) {
  switch (usage) {
    case SDL_SCANCODE_ESCAPE:
      return "\x1b";
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return "\r";
    case SDL_SCANCODE_BACKSPACE:
      return "\b";
    case SDL_SCANCODE_TAB:
      return "\t";
    default:
      break;
  }
  if (modifiers.ctrl && usage >= SDL_SCANCODE_A && usage <= SDL_SCANCODE_Z) {
    return std::string(1, static_cast<char>(1 + usage - SDL_SCANCODE_A));
  }
  if (is_extended_key(usage) || (is_keypad_cursor_key(usage) && !modifiers.num_lock)) {
    return std::string{EXTENDED, static_cast<char>(set1_code(usage))};
  }
  return "";
}

std::string text_queues(const char* utf8) {
  std::string keys;
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  while (*s) {
    char32_t c = *s;
    int more = 0;
    if (c >= 0xF0) {
      c &= 0x07;
      more = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      more = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      more = 1;
    } else if (c >= 0x80) {
      c = 0;  // a stray continuation byte: no character
    }
    ++s;
    for (; more > 0 && (*s & 0xC0) == 0x80; --more, ++s) c = (c << 6) | (*s & 0x3F);
    if (more > 0) continue;  // cut short: no character
    if (char k = typed_character(c)) keys += k;
  }
  return keys;
}

}  // namespace screen::sdl
