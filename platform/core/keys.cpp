// The scan-code table of a standard 104/105-key PC keyboard and the rules for
// what a key press or a typed text puts in the key queue.
#include "core/keys.h"

#include <array>
#include <cstdint>

namespace screen::core {
namespace {

// USB HID keyboard usages (usage page 7): the numbering SDL's scan codes use
// and the browser's key codes are mapped onto.
enum Usage : int {
  KEY_A = 4,
  KEY_B = 5,
  KEY_C = 6,
  KEY_D = 7,
  KEY_E = 8,
  KEY_F = 9,
  KEY_G = 10,
  KEY_H = 11,
  KEY_I = 12,
  KEY_J = 13,
  KEY_K = 14,
  KEY_L = 15,
  KEY_M = 16,
  KEY_N = 17,
  KEY_O = 18,
  KEY_P = 19,
  KEY_Q = 20,
  KEY_R = 21,
  KEY_S = 22,
  KEY_T = 23,
  KEY_U = 24,
  KEY_V = 25,
  KEY_W = 26,
  KEY_X = 27,
  KEY_Y = 28,
  KEY_Z = 29,
  KEY_1 = 30,
  KEY_2 = 31,
  KEY_3 = 32,
  KEY_4 = 33,
  KEY_5 = 34,
  KEY_6 = 35,
  KEY_7 = 36,
  KEY_8 = 37,
  KEY_9 = 38,
  KEY_0 = 39,
  KEY_RETURN = 40,
  KEY_ESCAPE = 41,
  KEY_BACKSPACE = 42,
  KEY_TAB = 43,
  KEY_SPACE = 44,
  KEY_MINUS = 45,
  KEY_EQUALS = 46,
  KEY_LEFTBRACKET = 47,
  KEY_RIGHTBRACKET = 48,
  KEY_BACKSLASH = 49,
  KEY_NONUSHASH = 50,
  KEY_SEMICOLON = 51,
  KEY_APOSTROPHE = 52,
  KEY_GRAVE = 53,
  KEY_COMMA = 54,
  KEY_PERIOD = 55,
  KEY_SLASH = 56,
  KEY_CAPSLOCK = 57,
  KEY_F1 = 58,
  KEY_F2 = 59,
  KEY_F3 = 60,
  KEY_F4 = 61,
  KEY_F5 = 62,
  KEY_F6 = 63,
  KEY_F7 = 64,
  KEY_F8 = 65,
  KEY_F9 = 66,
  KEY_F10 = 67,
  KEY_F11 = 68,
  KEY_F12 = 69,
  KEY_PRINTSCREEN = 70,
  KEY_SCROLLLOCK = 71,
  KEY_PAUSE = 72,
  KEY_INSERT = 73,
  KEY_HOME = 74,
  KEY_PAGEUP = 75,
  KEY_DELETE = 76,
  KEY_END = 77,
  KEY_PAGEDOWN = 78,
  KEY_RIGHT = 79,
  KEY_LEFT = 80,
  KEY_DOWN = 81,
  KEY_UP = 82,
  KEY_NUMLOCKCLEAR = 83,
  KEY_KP_DIVIDE = 84,
  KEY_KP_MULTIPLY = 85,
  KEY_KP_MINUS = 86,
  KEY_KP_PLUS = 87,
  KEY_KP_ENTER = 88,
  KEY_KP_1 = 89,
  KEY_KP_2 = 90,
  KEY_KP_3 = 91,
  KEY_KP_4 = 92,
  KEY_KP_5 = 93,
  KEY_KP_6 = 94,
  KEY_KP_7 = 95,
  KEY_KP_8 = 96,
  KEY_KP_9 = 97,
  KEY_KP_0 = 98,
  KEY_KP_PERIOD = 99,
  KEY_NONUSBACKSLASH = 100,
  KEY_APPLICATION = 101,
  KEY_LCTRL = 224,
  KEY_LSHIFT = 225,
  KEY_LALT = 226,
  KEY_LGUI = 227,
  KEY_RCTRL = 228,
  KEY_RSHIFT = 229,
  KEY_RALT = 230,
  KEY_RGUI = 231,
};

struct Entry {
  Usage usage;
  std::uint8_t code;
};

// Set-1 make codes; extended keys listed with their E0-less base code.
constexpr Entry SET1[] = {
    {KEY_ESCAPE, 1},
    {KEY_1, 2},
    {KEY_2, 3},
    {KEY_3, 4},
    {KEY_4, 5},
    {KEY_5, 6},
    {KEY_6, 7},
    {KEY_7, 8},
    {KEY_8, 9},
    {KEY_9, 10},
    {KEY_0, 11},
    {KEY_MINUS, 12},
    {KEY_EQUALS, 13},
    {KEY_BACKSPACE, 14},
    {KEY_TAB, 15},
    {KEY_Q, 16},
    {KEY_W, 17},
    {KEY_E, 18},
    {KEY_R, 19},
    {KEY_T, 20},
    {KEY_Y, 21},
    {KEY_U, 22},
    {KEY_I, 23},
    {KEY_O, 24},
    {KEY_P, 25},
    {KEY_LEFTBRACKET, 26},
    {KEY_RIGHTBRACKET, 27},
    {KEY_RETURN, 28},
    {KEY_LCTRL, 29},
    {KEY_A, 30},
    {KEY_S, 31},
    {KEY_D, 32},
    {KEY_F, 33},
    {KEY_G, 34},
    {KEY_H, 35},
    {KEY_J, 36},
    {KEY_K, 37},
    {KEY_L, 38},
    {KEY_SEMICOLON, 39},
    {KEY_APOSTROPHE, 40},
    {KEY_GRAVE, 41},
    {KEY_LSHIFT, 42},
    {KEY_BACKSLASH, 43},
    {KEY_NONUSHASH, 43},  // ISO keyboards: the key left of Enter
    {KEY_Z, 44},
    {KEY_X, 45},
    {KEY_C, 46},
    {KEY_V, 47},
    {KEY_B, 48},
    {KEY_N, 49},
    {KEY_M, 50},
    {KEY_COMMA, 51},
    {KEY_PERIOD, 52},
    {KEY_SLASH, 53},
    {KEY_RSHIFT, 54},
    {KEY_KP_MULTIPLY, 55},
    {KEY_LALT, 56},
    {KEY_SPACE, 57},
    {KEY_CAPSLOCK, 58},
    {KEY_F1, 59},
    {KEY_F2, 60},
    {KEY_F3, 61},
    {KEY_F4, 62},
    {KEY_F5, 63},
    {KEY_F6, 64},
    {KEY_F7, 65},
    {KEY_F8, 66},
    {KEY_F9, 67},
    {KEY_F10, 68},
    {KEY_NUMLOCKCLEAR, 69},
    {KEY_SCROLLLOCK, 70},
    {KEY_KP_7, 71},
    {KEY_KP_8, 72},
    {KEY_KP_9, 73},
    {KEY_KP_MINUS, 74},
    {KEY_KP_4, 75},
    {KEY_KP_5, 76},
    {KEY_KP_6, 77},
    {KEY_KP_PLUS, 78},
    {KEY_KP_1, 79},
    {KEY_KP_2, 80},
    {KEY_KP_3, 81},
    {KEY_KP_0, 82},
    {KEY_KP_PERIOD, 83},
    {KEY_NONUSBACKSLASH, 86},  // the 105th key, left of Z
    {KEY_F11, 87},
    {KEY_F12, 88},
    // Extended keys: E0 + the base code.
    {KEY_KP_ENTER, 28},
    {KEY_RCTRL, 29},
    {KEY_KP_DIVIDE, 53},
    {KEY_PRINTSCREEN, 55},
    {KEY_RALT, 56},
    {KEY_PAUSE, 69},  // E1 1D 45: the base code is NumLock's
    {KEY_HOME, 71},
    {KEY_UP, 72},
    {KEY_PAGEUP, 73},
    {KEY_LEFT, 75},
    {KEY_RIGHT, 77},
    {KEY_END, 79},
    {KEY_DOWN, 80},
    {KEY_PAGEDOWN, 81},
    {KEY_INSERT, 82},
    {KEY_DELETE, 83},
    {KEY_LGUI, 91},
    {KEY_RGUI, 92},
    {KEY_APPLICATION, 93},
};

// Keyboard usages run 0 to 255; every key of the table lies below 232.
constexpr int USAGES = 256;

const std::array<std::uint8_t, USAGES>& set1_table() {
  static const auto table = [] {
    std::array<std::uint8_t, USAGES> t{};
    for (const Entry& e : SET1) t[e.usage] = e.code;
    return t;
  }();
  return table;
}

bool is_extended_key(int usage) {
  switch (usage) {
    case KEY_UP:
    case KEY_DOWN:
    case KEY_LEFT:
    case KEY_RIGHT:
    case KEY_HOME:
    case KEY_END:
    case KEY_PAGEUP:
    case KEY_PAGEDOWN:
    case KEY_INSERT:
    case KEY_DELETE:
      return true;
    default:
      return usage >= KEY_F1 && usage <= KEY_F12;
  }
}

// The keypad's digits and point act as the cursor keys while NumLock is off.
bool is_keypad_cursor_key(int usage) {
  return usage >= KEY_KP_1 && usage <= KEY_KP_PERIOD && usage != KEY_KP_5;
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

}  // namespace

char typed_character(char32_t code_point) {
  const char32_t c = code_point;
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(LATIN1_TO_CP437[c - 0xA0]);
  return 0;
}

bool asks_full_screen(int usage, Modifiers modifiers) {
  return modifiers.alt && (usage == KEY_RETURN || usage == KEY_KP_ENTER);
}

int set1_code(int usage) {
  if (usage < 0 || usage >= USAGES) return 0;
  return set1_table()[usage];
}

std::string key_press_queues(int usage, Modifiers modifiers) {
  if (asks_full_screen(usage, modifiers) || (modifiers.alt && usage == KEY_F4)) return "";
  switch (usage) {
    case KEY_ESCAPE:
      return "\x1b";
    case KEY_RETURN:
    case KEY_KP_ENTER:
      return "\r";
    case KEY_BACKSPACE:
      return "\b";
    case KEY_TAB:
      return "\t";
    default:
      break;
  }
  if (modifiers.ctrl && usage >= KEY_A && usage <= KEY_Z) {
    return std::string(1, static_cast<char>(1 + usage - KEY_A));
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

}  // namespace screen::core
