// The web backend's key events against the two key views, run under node:
// what each press holds and queues, as the desktop's table and rules say.
#include "web/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"

namespace {

// USB usages, as library.js names them from KeyboardEvent.code.
constexpr int KEY_A = 4;
constexpr int ENTER = 40;
constexpr int ESCAPE = 41;
constexpr int BACKSPACE = 42;
constexpr int TAB = 43;
constexpr int SPACE = 44;
constexpr int F1 = 58;
constexpr int F4 = 61;
constexpr int ARROW_UP = 82;
constexpr int NUMPAD_ENTER = 88;
constexpr int NUMPAD_7 = 95;
constexpr int ALT_LEFT = 226;

class WebInput : public ::testing::Test {
 protected:
  void SetUp() override { screen::core::reset_core(); }

  static std::vector<std::string> queued() {
    std::vector<std::string> keys;
    for (std::string key = screen::take_key(); !key.empty(); key = screen::take_key()) {
      keys.push_back(key);
    }
    return keys;
  }
};

struct Press {
  const char* what;
  int usage;
  unsigned typed;
  int ctrl, alt, num_lock;
  int held_code;  // the set-1 code the press holds
  std::vector<std::string> queued;
};

TEST_F(WebInput, EachPressHoldsItsSet1CodeAndQueuesWhatTheDesktopQueues) {
  const Press presses[] = {
      {"Esc", ESCAPE, 0, 0, 0, 0, 1, {"\x1b"}},
      {"Space", SPACE, ' ', 0, 0, 0, 57, {" "}},
      {"Enter", ENTER, 0, 0, 0, 0, 28, {"\r"}},
      {"keypad Enter", NUMPAD_ENTER, 0, 0, 0, 0, 28, {"\r"}},
      {"Backspace", BACKSPACE, 0, 0, 0, 0, 14, {"\b"}},
      {"Tab", TAB, 0, 0, 0, 0, 15, {"\t"}},
      {"a", KEY_A, 'a', 0, 0, 0, 30, {"a"}},
      {"Shift+a", KEY_A, 'A', 0, 0, 0, 30, {"A"}},
      {"Ctrl+a", KEY_A, 0, 1, 0, 0, 30, {"\x01"}},
      {"Up", ARROW_UP, 0, 0, 0, 0, 72, {"\xFF\x48"}},
      {"F1", F1, 0, 0, 0, 0, 59, {"\xFF\x3B"}},
      {"keypad 7, NumLock off", NUMPAD_7, 0, 0, 0, 0, 71, {"\xFF\x47"}},
      {"keypad 7, NumLock on", NUMPAD_7, '7', 0, 0, 1, 71, {"7"}},
      {"e acute", 8, 0xE9, 0, 0, 0, 18, {"\x82"}},  // code page 437's é
      {"Alt alone", ALT_LEFT, 0, 0, 1, 0, 56, {}},
  };
  for (const Press& p : presses) {
    screen::core::reset_core();
    EXPECT_EQ(web_key_down(p.usage, p.typed, p.ctrl, p.alt, p.num_lock, 0), 0) << p.what;
    EXPECT_EQ(screen::key_held(p.held_code), screen::TRUE) << p.what;
    EXPECT_EQ(queued(), p.queued) << p.what;
    web_key_up(p.usage);
    EXPECT_EQ(screen::key_held(p.held_code), screen::FALSE) << p.what;
  }
}

TEST_F(WebInput, AltEnterAsksForFullScreenOnceAndQueuesNothing) {
  EXPECT_EQ(web_key_down(ENTER, 0, 0, 1, 0, 0), 1);
  EXPECT_EQ(web_key_down(ENTER, 0, 0, 1, 0, 1), 0);  // its auto-repeat
  EXPECT_EQ(web_key_down(NUMPAD_ENTER, 0, 0, 1, 0, 0), 1);
  EXPECT_TRUE(queued().empty());
}

// As on the desktop: Alt+F4 queues nothing, yet both keys read as held
// while they are down.
TEST_F(WebInput, AltF4QueuesNothingAndHoldsItsKeys) {
  EXPECT_EQ(web_key_down(ALT_LEFT, 0, 0, 1, 0, 0), 0);
  EXPECT_EQ(web_key_down(F4, 0, 0, 1, 0, 0), 0);
  EXPECT_EQ(web_key_down(F4, 0, 0, 1, 0, 1), 0);  // its auto-repeat
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(screen::key_held(56), screen::TRUE);
  EXPECT_EQ(screen::key_held(62), screen::TRUE);
  web_key_up(F4);
  EXPECT_EQ(screen::key_held(62), screen::FALSE);
}

TEST_F(WebInput, AutoRepeatQueuesOnePerRepeatAndTheQueueKeepsTheNewest15) {
  for (int i = 0; i < 3000; ++i) web_key_down(KEY_A, i % 2 ? 'b' : 'a', 0, 0, 0, i > 0);
  const auto keys = queued();
  ASSERT_EQ(keys.size(), 15u);
  EXPECT_EQ(keys.back(), "b");  // the 3000th
  EXPECT_EQ(screen::key_held(30), screen::TRUE);
}

TEST_F(WebInput, LosingTheFocusLetsGoOfEveryKeyButKeepsTheQueue) {
  web_key_down(SPACE, ' ', 0, 0, 0, 0);
  web_key_down(ESCAPE, 0, 0, 0, 0, 0);
  web_pointer_down(1);
  web_focus(0);
  EXPECT_EQ(screen::key_held(57), screen::FALSE);
  EXPECT_EQ(screen::key_held(1), screen::FALSE);
  web_focus(1);
  EXPECT_EQ(screen::key_held(57), screen::FALSE)
      << "the keyboard's and the pointer's holds are gone";
  EXPECT_EQ(queued(), (std::vector<std::string>{" ", "\x1b", " "}));
}

// A controller's A is Space and Back is Esc: held while down, typed once a
// press, one pad's release leaving another's hold; unplugged, it lets go.
// Without the focus its holds are set aside, and come back with the focus.
TEST_F(WebInput, ControllersHoldTheirKeysAsOnTheDesktop) {
  constexpr int SPACE_CODE = 57;
  constexpr int ESC_CODE = 1;
  web_pad_button(0, SPACE_CODE, 1, 1);
  web_pad_button(0, SPACE_CODE, 1, 1);  // seen down again by the next look
  web_pad_button(1, SPACE_CODE, 1, 1);
  web_pad_button(1, ESC_CODE, 1, 1);
  EXPECT_EQ(queued(), (std::vector<std::string>{" ", " ", "\x1b"}));
  web_pad_button(0, SPACE_CODE, 0, 1);
  EXPECT_EQ(screen::key_held(SPACE_CODE), screen::TRUE) << "pad 1 still holds it";
  web_pad_gone(1);
  EXPECT_EQ(screen::key_held(SPACE_CODE), screen::FALSE);
  EXPECT_EQ(screen::key_held(ESC_CODE), screen::FALSE);

  web_pad_button(0, SPACE_CODE, 1, 1);
  web_focus(0);
  EXPECT_EQ(screen::key_held(SPACE_CODE), screen::FALSE) << "set aside without the focus";
  web_pad_button(2, ESC_CODE, 1, 1);  // pressed while the focus is away
  web_focus(1);
  web_pad_button(0, SPACE_CODE, 1, 0);  // the first look after the focus came back
  EXPECT_EQ(screen::key_held(SPACE_CODE), screen::TRUE);
  EXPECT_EQ(screen::key_held(ESC_CODE), screen::TRUE);
  EXPECT_EQ(queued(), (std::vector<std::string>{" "})) << "only the press before the focus went";
}

// Each pointer is a hand of its own on Space, beside the keyboard: the key
// goes up with the last of them, and each new press types one space.
TEST_F(WebInput, PointersAndTheKeyboardHoldSpaceTogether) {
  web_pointer_down(1);  // the mouse
  web_pointer_down(1);  // reported again while down
  web_pointer_down(7);  // a touch
  web_key_down(SPACE, ' ', 0, 0, 0, 0);
  EXPECT_EQ(queued(), (std::vector<std::string>{" ", " ", " "}));
  web_pointer_up(9);  // never pressed
  web_pointer_up(1);
  web_key_up(SPACE);
  EXPECT_EQ(screen::key_held(57), screen::TRUE) << "the touch still holds it";
  web_pointer_up(7);
  EXPECT_EQ(screen::key_held(57), screen::FALSE);
  EXPECT_TRUE(queued().empty()) << "a release types nothing";
}

// A key the page has no usage for (0) or the table no code for still types
// its character, as the desktop's text input does.
TEST_F(WebInput, KeysWithoutASet1CodeHoldNothingButTypeTheirCharacter) {
  web_key_down(0, 'q', 0, 0, 0, 0);
  web_key_down(500, 0, 0, 0, 0, 0);
  for (int code = 0; code < 256; ++code) EXPECT_EQ(screen::key_held(code), screen::FALSE) << code;
  EXPECT_EQ(queued(), (std::vector<std::string>{"q"}));
}

}  // namespace
