// The headless rig's own behaviour that game tests stand on: the virtual
// clock, the player called after each sleep, the player's hands and eyes,
// failing to open, and reset() bringing a whole process back.
#include "page_fixture.h"

namespace {

TEST(HeadlessClock, SleepAdvancesExactlyTheMillisecondsAsked) {
  headless::reset(100.5);
  EXPECT_EQ(screen::clock_seconds(), 100.5);
  for (int i = 0; i < 1000; ++i) screen::sleep_ms(20);
  EXPECT_DOUBLE_EQ(screen::clock_seconds(), 120.5);  // no drift from summing 0.02
  screen::sleep_ms(-5);
  EXPECT_DOUBLE_EQ(screen::clock_seconds(), 120.5);
  EXPECT_EQ(headless::sleeps(), 1001);
}

TEST(HeadlessPlayer, IsCalledAfterEachSleepWithTheClockAlreadyMoved) {
  headless::reset();
  std::vector<std::pair<int, double>> calls;
  headless::set_player([&](int ms) { calls.push_back({ms, headless::now()}); });
  screen::sleep_ms(20);
  screen::sleep_ms(0);
  screen::sleep_ms(-3);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], std::make_pair(20, 0.02));
  EXPECT_EQ(calls[1], std::make_pair(0, 0.02));
  EXPECT_EQ(calls[2], std::make_pair(0, 0.02));
}

// The player presses Space during one sleep and reads the screen; the game
// sees the key on its next poll.
int game_waiting_for_space() {
  if (!screen::open_screen()) return 1;
  screen::print_text("WAIT", false);
  int polls = 0;
  while (screen::key_held(screen::SCAN_SPACE) == screen::FALSE) {
    screen::sleep_ms(10);
    ++polls;
  }
  screen::set_cursor(2, 1);
  screen::print_text(screen::take_key(), false);
  return polls;
}

TEST(HeadlessPlayer, HoldsAndTypesKeysAndReadsTheScreen) {
  headless::reset();
  std::string seen;
  headless::set_player([&](int) {
    if (headless::sleeps() == 3) {
      seen = headless::text_at(1, 1, 4);
      headless::type("g");
      headless::hold(screen::SCAN_SPACE);
    }
  });
  EXPECT_EQ(screen::run_platform(game_waiting_for_space), 3);
  EXPECT_EQ(seen, "WAIT");
  EXPECT_EQ(headless::text_at(2, 1, 1), "g");
  EXPECT_EQ(headless::pixel(0, 0), screen::read_pixel(0, 0));
  EXPECT_EQ(headless::pixel(-1, 0), -1);
}

TEST(HeadlessScreen, FailOpenLeavesNothingOpen) {
  headless::reset();
  headless::fail_open(true);
  EXPECT_FALSE(screen::open_screen());
  EXPECT_FALSE(headless::screen_is_open());
  screen::hide_pointer();
  EXPECT_FALSE(headless::pointer_hidden());
  headless::fail_open(false);
  EXPECT_TRUE(screen::open_screen());
  EXPECT_TRUE(headless::screen_is_open());
  screen::hide_pointer();
  EXPECT_TRUE(headless::pointer_hidden());
}

TEST(HeadlessText, ReadsBlankCellsAsSpacesAndUnknownCellsAsQuestionMarks) {
  headless::reset();
  ASSERT_TRUE(screen::open_screen());
  screen::print_text("a b", false);
  screen::set_pixel(3 * 8 + 1, 1, 4);  // column 4 holds a colour no glyph has
  EXPECT_EQ(headless::text_at(1, 1, 5), "a b? ");
  EXPECT_EQ(headless::text_at(1, 79, 5), "  ");  // stops at the grid's edge
}

TEST(HeadlessRandom, ScriptedValuesComeFirstThenTheGeneratorGoesOn) {
  headless::reset();
  screen::seed_random(1);
  headless::script_random({0.25, 0.75});
  EXPECT_EQ(screen::next_random(), 0.25);
  EXPECT_EQ(screen::last_random(), 0.25);
  EXPECT_EQ(screen::next_random(), 0.75);
  EXPECT_EQ(screen::next_random(), 2036278952 / 4294967296.0);  // seed 1's first output
}

TEST(HeadlessReset, BringsEveryPieceBack) {
  headless::reset();
  ASSERT_TRUE(screen::open_screen());
  screen::hide_pointer();
  screen::fill_rect(0, 0, 9, 9, 5);
  screen::set_cursor(9, 9);
  headless::hold(screen::SCAN_ESC);
  headless::type("x");
  screen::seed_random(1);
  screen::next_random();
  headless::script_random({0.5});
  screen::runtime_error(1, 1, "m.cpp", "");
  headless::fail_open(true);
  int player_calls = 0;
  headless::set_player([&](int) { ++player_calls; });
  screen::sleep_ms(30);

  headless::reset(7.0);
  EXPECT_FALSE(headless::screen_is_open());
  EXPECT_FALSE(headless::pointer_hidden());
  EXPECT_EQ(screen::read_pixel(5, 5), 0);
  EXPECT_EQ(headless::cursor_row(), 1);
  EXPECT_EQ(headless::cursor_column(), 1);
  EXPECT_EQ(headless::pen().x, 0);
  EXPECT_EQ(screen::key_held(screen::SCAN_ESC), 0);
  EXPECT_EQ(screen::take_key(), "");
  EXPECT_EQ(screen::last_random(), 0.0);
  EXPECT_EQ(screen::next_random(), 1417766733 / 4294967296.0);  // as seeded with 0
  EXPECT_EQ(screen::core::error_report(), "");
  EXPECT_EQ(screen::clock_seconds(), 7.0);
  EXPECT_EQ(headless::sleeps(), 0);
  screen::sleep_ms(10);
  EXPECT_EQ(player_calls, 1);  // the old player is gone
  EXPECT_TRUE(screen::open_screen());
}

}  // namespace
