// Both keyboard views through screen.h: the held-key test by scan code and the
// queue of typed keys with its limit of 15 unread.
#include <climits>

#include "page_fixture.h"

namespace {

using KeyboardTest = PageTest;

TEST_F(KeyboardTest, HeldKeysReadMinusOneAndOthersZero) {
  headless::hold(screen::SCAN_SPACE);
  headless::hold(0x48);  // up arrow's set-1 code
  EXPECT_EQ(screen::key_held(screen::SCAN_SPACE), -1);
  EXPECT_EQ(screen::key_held(0x48), -1);
  EXPECT_EQ(screen::key_held(screen::SCAN_ESC), 0);
  // Releasing one key must leave the other held, so 0x48 is read again at the end.
  headless::release(screen::SCAN_SPACE);
  EXPECT_EQ(screen::key_held(screen::SCAN_SPACE), 0);
  EXPECT_EQ(screen::key_held(0x48), -1);
}

TEST_F(KeyboardTest, CodesOutsideTheTableReadZeroAndCannotBeHeld) {
  // Just below and just above the table's 0 to 255, then both extremes of int.
  for (int code : {-1, 256, INT_MIN, INT_MAX}) {
    headless::hold(code);
    EXPECT_EQ(screen::key_held(code), 0) << code;
  }
  headless::hold(255);
  EXPECT_EQ(screen::key_held(255), -1);
  // 511 reduced modulo 256 would be 255, the key held just above, and would wrongly read -1.
  EXPECT_EQ(screen::key_held(255 + 256), 0);  // no wrap-around into the table
}

TEST_F(KeyboardTest, ReleaseAllLetsGoOfEveryKey) {
  headless::hold(screen::SCAN_SPACE);
  headless::hold(screen::SCAN_ESC);
  {
    // The inner block drops the lock before the reads below; std::mutex is not recursive, so a
    // call that locks it again must not run under this guard.
    std::lock_guard<std::mutex> guard(screen::core::lock());
    screen::core::keyboard().release_all();
  }
  EXPECT_EQ(screen::key_held(screen::SCAN_SPACE), 0);
  EXPECT_EQ(screen::key_held(screen::SCAN_ESC), 0);
}

TEST_F(KeyboardTest, QueueGivesKeysOldestFirstThenEmpty) {
  EXPECT_EQ(screen::take_key(), "");
  headless::type("\x1b");
  headless::type(" ");
  // An extended key is two bytes but one queue entry: a single take_key() returns both.
  headless::type(
      "\xFF"
      "H");
  headless::type(
      "\xFF"
      "k");
  EXPECT_EQ(screen::take_key(), "\x1b");
  EXPECT_EQ(screen::take_key(), " ");
  EXPECT_EQ(screen::take_key(),
            "\xFF"
            "H");
  EXPECT_EQ(screen::take_key(),
            "\xFF"
            "k");
  EXPECT_EQ(screen::take_key(), "");
}

TEST_F(KeyboardTest, SixteenthKeyDropsTheOldest) {
  // Types 'a' to 'o', which fills the queue exactly.
  for (int i = 0; i < 15; ++i) headless::type(std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(headless::queued(), 15u);
  headless::type("p");  // the 16th
  EXPECT_EQ(headless::queued(), 15u);
  // "a" made room for "p", leaving "b" the oldest; taking it leaves 14.
  EXPECT_EQ(screen::take_key(), "b");
  // The first "z" fills the free place, and the next 14 push out "c" to "p".
  for (int i = 0; i < 100; ++i) headless::type("z");
  EXPECT_EQ(headless::queued(), 15u);
  std::string rest;
  while (headless::queued() > 0) rest += screen::take_key();
  EXPECT_EQ(rest, std::string(15, 'z'));
}

}  // namespace
