// The fixture of the game's tests: a just-started process on the headless
// rig (virtual clock, no keys, game::State all 0) and a bound on every run, so
// a broken game cannot loop for ever: past the limit in virtual time the
// rig holds and types Esc on every sleep and the test fails.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "headless/headless.h"
#include "platform/screen.h"

// One sleep of the game, with the state it left.
struct Sleep {
  int ms;
  game::State state;
};

class GameRig : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every sleep goes to `player` (which may be empty) and is logged in sleeps_.
  void set_player(std::function<void(int slept_ms)> player, double limit_seconds = 300.0);

  // The program, as main() runs it: its exit status.
  int run_program();

  // For the routines on their own: the screen open, as after start-up.
  void open_screen();

  // The whole page, row by row.
  static std::vector<std::uint8_t> snapshot();

  // The frames of the ball run: the 20 ms sleeps taken while the ball moved.
  std::vector<game::State> frames() const;

  // The game's state: what run_program() and the routines called on their
  // own play on, and what each logged sleep copies.
  game::State state;
  std::vector<Sleep> sleeps_;
  bool timed_out_ = false;

 private:
  static constexpr double GIVE_UP_SECONDS = 60.0;
  void leave();

  std::function<void(int)> player_;
  bool space_down_ = false;
  double limit_seconds_ = 300.0;
};

// A picture built by hand from boxes and text cells, to hold a page against.
struct ExpectedPage {
  explicit ExpectedPage(std::uint8_t background = 0);
  void fill(int x1, int y1, int x2, int y2, std::uint8_t colour);  // x1 <= x2, y1 <= y2, clipped
  void outline(int x1, int y1, int x2, int y2, std::uint8_t colour);
  void set(int x, int y, std::uint8_t colour);  // nothing off the page
  // Whole cells, glyph 15 on 0, from (row, column) on; no wrap.
  void text(int row, int column, const std::string& text);

  std::vector<std::uint8_t> pixels;
};

// The page matches `expected` pixel for pixel; otherwise says how many
// pixels differ and where the first one is.
::testing::AssertionResult same_page(const std::vector<std::uint8_t>& page,
                                     const ExpectedPage& expected);

// The status line as it must read.
std::string status_line(int score, int hi_score, int stage);
