// The key rules both native displays share: the evdev code of a physical
// key to its set-1 code and the extended keys' queued keys, and what the
// layout's keysym and text type.
#include <gtest/gtest.h>

#include <string>

#include "core/keys.h"
#include "linux/keys.h"
#include "linux/typed_keys.h"
#include "platform/screen.h"

namespace {

using screen::native::typed_keys;
using screen::native::usage_of_key;

// The set-1 code a physical key reaches the game as, through the shared table.
int set1_of(int evdev_code) { return screen::core::set1_code(usage_of_key(evdev_code)); }

TEST(EvdevKeys, TheMainBlockKeepsItsSet1Code) {
  // evdev numbers these keys by their set-1 codes: Esc 1 to keypad . 83, the
  // 105th key 86, F11 and F12. A table slip there would move a key.
  for (int code = 1; code <= 88; ++code) {
    if (code == 84 || code == 85) continue;  // no key there
    EXPECT_EQ(set1_of(code), code) << "evdev " << code;
  }
  EXPECT_EQ(set1_of(1), screen::SCAN_ESC);
  EXPECT_EQ(set1_of(57), screen::SCAN_SPACE);
}

TEST(EvdevKeys, KeysBeyondTheMainBlockGiveTheirBaseCode) {
  const struct {
    int evdev;
    int set1;
    std::string queued;  // by the physical key, with no modifier
  } keys[] = {
      {96, 28, "\r"},                      // keypad Enter
      {97, 29, ""},                        // right Ctrl
      {98, 53, ""},                        // keypad /
      {100, 56, ""},                       // right Alt
      {102, 71, std::string{'\xFF', 71}},  // Home
      {103, 72, std::string{'\xFF', 72}},  // Up
      {104, 73, std::string{'\xFF', 73}},  // Page Up
      {105, 75, std::string{'\xFF', 75}},  // Left
      {106, 77, std::string{'\xFF', 77}},  // Right
      {107, 79, std::string{'\xFF', 79}},  // End
      {108, 80, std::string{'\xFF', 80}},  // Down
      {109, 81, std::string{'\xFF', 81}},  // Page Down
      {110, 82, std::string{'\xFF', 82}},  // Insert
      {111, 83, std::string{'\xFF', 83}},  // Delete
      {125, 91, ""},                       // left logo key
      {126, 92, ""},                       // right logo key
      {127, 93, ""},                       // the menu key
  };
  for (const auto& k : keys) {
    EXPECT_EQ(set1_of(k.evdev), k.set1) << "evdev " << k.evdev;
    EXPECT_EQ(screen::core::key_press_queues(usage_of_key(k.evdev), {}), k.queued)
        << "evdev " << k.evdev;
  }
  // Keys a PC keyboard has not, and codes out of range, are no key.
  for (int code : {-1, 0, 84, 85, 101, 113, 128, 164, 240, 255, 0x110, 1000, 100000}) {
    EXPECT_EQ(usage_of_key(code), 0) << "evdev " << code;
  }
}

TEST(TypedKeys, TheLayoutsKeysymDecides) {
  const struct {
    const char* what;
    std::uint32_t keysym;
    bool ctrl;
    const char* text;
    std::string typed;
  } cases[] = {
      {"Escape, wherever the layout puts it", 0xff1b, false, "\x1b", "\x1b"},
      {"Caps Lock (Esc's key, swapped)", 0xffe5, false, "", ""},
      {"Return", 0xff0d, false, "\r", "\r"},
      {"keypad Enter", 0xff8d, false, "\r", "\r"},
      {"BackSpace", 0xff08, false, "\b", "\b"},
      {"Shift+Tab", 0xfe20, false, "\t", "\t"},
      {"a letter", 'z', false, "z", "z"},
      {"Ctrl+C", 'c', true, "\x03", "\x03"},
      {"Ctrl+Shift+C", 'C', true, "\x03", "\x03"},
      {"Ctrl+[ types no Escape", '[', true, "\x1b", ""},
      {"Ctrl+1", '1', true, "1", ""},
      {"a Latin-1 letter", 0xe4, false, "\xc3\xa4", "\x84"},  // ä, code page 437's 132
      {"Delete's DEL", 0xffff, false, "\x7f", ""},
      {"a sign outside code page 437", 0x20ac, false, "\xe2\x82\xac", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typed_keys(c.keysym, c.ctrl, c.text), c.typed) << c.what;
  }
}

}  // namespace
