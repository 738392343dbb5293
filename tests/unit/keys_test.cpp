// The shared key table every backend translates through: the set-1 codes and
// what key presses and typed text queue. Keys are named by USB usage (SDL's
// scan codes, which the browser's key codes map onto).
#include <gtest/gtest.h>

#include <string>

#include "core/keys.h"

namespace {

using screen::core::key_press_queues;
using screen::core::Modifiers;
using screen::core::set1_code;
using screen::core::text_queues;

// USB HID usages of the keys below.
enum Usage : int {
  A = 4,
  C = 6,
  M = 16,
  Q = 20,
  Z = 29,
  DIGIT_1 = 30,
  DIGIT_0 = 39,
  ENTER = 40,
  ESC = 41,
  BACKSPACE = 42,
  TAB = 43,
  SPACE = 44,
  MINUS = 45,
  BACKSLASH = 49,
  NON_US_HASH = 50,
  SEMICOLON = 51,
  GRAVE = 53,
  SLASH = 56,
  CAPS = 57,
  F1 = 58,
  F4 = 61,
  F10 = 67,
  F11 = 68,
  F12 = 69,
  PRINT = 70,
  SCROLL = 71,
  PAUSE = 72,
  INSERT = 73,
  HOME = 74,
  PAGE_UP = 75,
  DEL = 76,
  END = 77,
  PAGE_DOWN = 78,
  RIGHT = 79,
  LEFT = 80,
  DOWN = 81,
  UP = 82,
  NUM_LOCK = 83,
  KP_DIVIDE = 84,
  KP_MULTIPLY = 85,
  KP_MINUS = 86,
  KP_PLUS = 87,
  KP_ENTER = 88,
  KP_1 = 89,
  KP_5 = 93,
  KP_7 = 95,
  KP_0 = 98,
  KP_PERIOD = 99,
  NON_US_BACKSLASH = 100,
  APPLICATION = 101,
  VOLUME_UP = 128,
  L_CTRL = 224,
  L_SHIFT = 225,
  L_ALT = 226,
  L_GUI = 227,
  R_CTRL = 228,
  R_SHIFT = 229,
  R_ALT = 230,
  R_GUI = 231,
};

TEST(Set1Code, EveryKindOfKeyHasItsPcCode) {
  const struct {
    int usage, code;
  } cases[] = {
      {ESC, 1},
      {DIGIT_1, 2},
      {DIGIT_0, 11},
      {MINUS, 12},
      {BACKSPACE, 14},
      {TAB, 15},
      {Q, 16},
      {ENTER, 28},
      {L_CTRL, 29},
      {A, 30},
      {SEMICOLON, 39},
      {GRAVE, 41},
      {L_SHIFT, 42},
      {BACKSLASH, 43},
      {NON_US_HASH, 43},
      {Z, 44},
      {M, 50},
      {SLASH, 53},
      {R_SHIFT, 54},
      {KP_MULTIPLY, 55},
      {L_ALT, 56},
      {SPACE, 57},
      {CAPS, 58},
      {F1, 59},
      {F10, 68},
      {NUM_LOCK, 69},
      {SCROLL, 70},
      {KP_7, 71},
      {KP_MINUS, 74},
      {KP_5, 76},
      {KP_PLUS, 78},
      {KP_1, 79},
      {KP_0, 82},
      {KP_PERIOD, 83},
      {NON_US_BACKSLASH, 86},
      {F11, 87},
      {F12, 88},
      // Extended keys share the base code of their E0-less twin.
      {KP_ENTER, 28},
      {R_CTRL, 29},
      {KP_DIVIDE, 53},
      {PRINT, 55},
      {R_ALT, 56},
      {PAUSE, 69},
      {HOME, 71},
      {UP, 72},
      {PAGE_UP, 73},
      {LEFT, 75},
      {RIGHT, 77},
      {END, 79},
      {DOWN, 80},
      {PAGE_DOWN, 81},
      {INSERT, 82},
      {DEL, 83},
      {L_GUI, 91},
      {R_GUI, 92},
      {APPLICATION, 93},
  };
  for (const auto& c : cases) EXPECT_EQ(set1_code(c.usage), c.code) << "usage " << c.usage;
}

TEST(Set1Code, KeysOffTheStandardKeyboardHaveNone) {
  for (int usage : {0, 3, int{VOLUME_UP}, 232, 511, 512, -1, 100000}) {
    EXPECT_EQ(set1_code(usage), 0) << "usage " << usage;
  }
}

TEST(Set1Code, LettersFollowThePcRows) {
  const std::string rows = "qwertyuiopasdfghjklzxcvbnm";
  const int codes[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                       33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(set1_code(A + (rows[i] - 'a')), codes[i]) << rows[i];
  }
}

std::string extended(int code) { return std::string{'\xFF', static_cast<char>(code)}; }

TEST(KeyPressQueues, ControlKeysExtendedKeysAndNothingForText) {
  const Modifiers none;
  Modifiers ctrl;
  ctrl.ctrl = true;
  Modifiers num;
  num.num_lock = true;
  const struct {
    int usage;
    Modifiers mods;
    std::string queued;
  } cases[] = {
      {ESC, none, "\x1b"},
      {ENTER, none, "\r"},
      {KP_ENTER, none, "\r"},
      {BACKSPACE, none, "\b"},
      {TAB, none, "\t"},
      {A, ctrl, "\x01"},
      {C, ctrl, "\x03"},
      {Z, ctrl, "\x1a"},
      {UP, none, extended(72)},
      {DOWN, none, extended(80)},
      {LEFT, none, extended(75)},
      {RIGHT, none, extended(77)},
      {HOME, none, extended(71)},
      {END, none, extended(79)},
      {PAGE_UP, none, extended(73)},
      {PAGE_DOWN, none, extended(81)},
      {INSERT, none, extended(82)},
      {DEL, none, extended(83)},
      {F1, none, extended(59)},
      {F10, none, extended(68)},
      {F11, none, extended(87)},
      {F12, none, extended(88)},
      {UP, ctrl, extended(72)},
      // The keypad moves the cursor while NumLock is off, types digits when on.
      {KP_7, none, extended(71)},
      {KP_0, none, extended(82)},
      {KP_PERIOD, none, extended(83)},
      {KP_7, num, ""},
      {KP_5, none, ""},
      // Printable keys and modifiers queue nothing of their own.
      {A, none, ""},
      {SPACE, none, ""},
      {DIGIT_1, ctrl, ""},
      {L_SHIFT, none, ""},
      {L_CTRL, ctrl, ""},
      {CAPS, none, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_press_queues(c.usage, c.mods), c.queued) << "usage " << c.usage;
  }
}

TEST(TextQueues, AsciiAndLatin1OneCharacterEach) {
  EXPECT_EQ(text_queues("a"), "a");
  EXPECT_EQ(text_queues(" "), " ");
  EXPECT_EQ(text_queues("Az~!"), "Az~!");
  EXPECT_EQ(text_queues(""), "");
  // Latin-1 letters and signs become their code page 437 characters.
  EXPECT_EQ(text_queues("\xC3\xA9"), "\x82");              // é
  EXPECT_EQ(text_queues("\xC3\x84\xC3\xB6"), "\x8E\x94");  // Äö
  EXPECT_EQ(text_queues("\xC2\xA3"), "\x9C");              // £
  EXPECT_EQ(text_queues("\xC3\x9F"), "\xE1");              // ß
}

TEST(TextQueues, CharactersWithoutACodePage437TwinAreDropped) {
  EXPECT_EQ(text_queues("\xE2\x82\xAC"), "");        // € (three bytes)
  EXPECT_EQ(text_queues("\xF0\x9F\x98\x80x"), "x");  // an emoji, then x
  EXPECT_EQ(text_queues("\xC2\xA0"), "");  // no-break space: a lone 255 would read as extended
  EXPECT_EQ(text_queues("\xC3\x83"), "");  // Ã has none
  EXPECT_EQ(text_queues("\x7F\x1b"), "");  // control characters are not text
  // Broken UTF-8 types nothing but does not swallow what follows.
  EXPECT_EQ(text_queues("\x80"
                        "a"),
            "a");
  EXPECT_EQ(text_queues("\xC3"
                        "b"),
            "b");
}

}  // namespace
