// The key rules both native displays share: the evdev code of a physical
// key to its set-1 code and the extended keys' queued keys, and what the
// layout's keysym and text type.
#include <gtest/gtest.h>

#include <string>

#include "core/keys.h"
#include "linux/keys.h"
#include "linux/typed_keys.h"

namespace {

using screen::native::set1_of_key;
using screen::native::typed_keys;
using screen::native::usage_of_key;

TEST(EvdevKeys, TheMainBlockKeepsItsSet1Code) {
  // evdev numbers these keys by their set-1 codes: Esc 1 to keypad . 83, the
  // 105th key 86, F11 and F12.
  for (int code = 1; code <= 88; ++code) {
    if (code == 84 || code == 85) continue;  // no key there
    EXPECT_EQ(set1_of_key(code), code) << "evdev " << code;
  }
}

TEST(EvdevKeys, KeysBeyondTheMainBlock) {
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
      {105, 75, std::string{'\xFF', 75}},  // Left
      {106, 77, std::string{'\xFF', 77}},  // Right
      {108, 80, std::string{'\xFF', 80}},  // Down
      {111, 83, std::string{'\xFF', 83}},  // Delete
      {125, 91, ""},                       // left logo key
      {127, 93, ""},                       // the menu key
  };
  for (const auto& k : keys) {
    EXPECT_EQ(set1_of_key(k.evdev), k.set1) << "evdev " << k.evdev;
    EXPECT_EQ(screen::core::key_press_queues(usage_of_key(k.evdev), {}), k.queued)
        << "evdev " << k.evdev;
  }
  for (int code : {-1, 0, 84, 85, 101, 128, 0x110, 100000}) {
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
