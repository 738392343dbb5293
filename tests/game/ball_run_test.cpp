// The ball run frame by frame: the jump shape for each charge, the frozen
// world while charging, Space in the air, the one-pixel hit test, the burst,
// a stage cleared and Esc at a frame's start.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/game_rig.h"

namespace {

constexpr int SPACE = screen::SCAN_SPACE;

// Holds Space at the frame that leaves the ball at `at_x` on the ground and
// lets go after `passes` charge pauses.
struct Jump {
  const game::State& state;
  int at_x;
  int passes;
  int pauses = 0;
  enum { WAITING, CHARGING, DONE } phase = WAITING;

  void operator()(int) {
    if (phase == WAITING && state.ball_x == at_x && !state.jumping) {
      headless::hold(SPACE);
      phase = CHARGING;
    } else if (phase == CHARGING && ++pauses == passes) {
      headless::release(SPACE);
      phase = DONE;
    }
  }
};

class BallRun : public GameRig {
 protected:
  // A playfield with nothing on it but the ball's start pixel, and the ball
  // there as a stage leaves it.
  void empty_field() {
    open_screen();
    screen::clear_screen();
    screen::set_pixel(0, 469, 14);
    state.stage = 1;
    state.hi_score = 100;
    state.ball_x = 0;
    state.ball_y = 469;
  }

  // The frame that left the ball at x, as an index into frames.
  static std::size_t frame_at(const std::vector<game::State>& frames, int x) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (frames[i].ball_x == x) return i;
    }
    ADD_FAILURE() << "no frame reached x = " << x;
    return 0;
  }
};

struct JumpShape {
  int passes, airtime, highest_row, reach;
};

std::ostream& operator<<(std::ostream& out, const JumpShape& j) {
  return out << j.passes << " passes";
}

class JumpTable : public BallRun, public ::testing::WithParamInterface<JumpShape> {};

TEST_P(JumpTable, ChargeSetsAirtimeHeightAndReach) {
  const JumpShape& shape = GetParam();
  constexpr int TAKE_OFF = 200;
  const int n = std::min(shape.passes, 21);
  empty_field();
  set_player(Jump{state, TAKE_OFF, shape.passes});
  game::run_stage(state);

  // The charge: one 20 ms pause per pass, VY down by 2 each time, to -42.
  std::vector<int> charge_vy;
  for (const auto& s : sleeps_) {
    if (s.state.ball_x == TAKE_OFF && s.state.jumping) charge_vy.push_back(s.state.vy);
  }
  ASSERT_EQ(charge_vy.size(), static_cast<std::size_t>(shape.passes));
  for (int pass = 1; pass <= shape.passes; ++pass) {
    EXPECT_EQ(charge_vy[static_cast<std::size_t>(pass - 1)], -2 * std::min(pass, 21));
  }

  const auto frames = this->frames();
  const std::size_t start = frame_at(frames, TAKE_OFF);
  int airtime = 0, highest = 469;
  for (int k = 1; start + static_cast<std::size_t>(k) < frames.size(); ++k) {
    const game::State& f = frames[start + static_cast<std::size_t>(k)];
    SCOPED_TRACE("airborne frame " + std::to_string(k));
    EXPECT_EQ(f.ball_x, TAKE_OFF + 2 * k);
    highest = std::min(highest, f.ball_y);
    EXPECT_EQ(headless::pixel(f.ball_x, f.ball_y), 14) << "the trail reaches the ball";
    if (!f.jumping) {
      airtime = k;
      EXPECT_EQ(f.ball_y, 469);
      break;
    }
    EXPECT_EQ(f.ball_y, 469 + k * (k - 1 - 2 * n));
  }
  EXPECT_EQ(airtime, shape.airtime);
  EXPECT_EQ(highest, shape.highest_row);
  EXPECT_EQ(2 * airtime, shape.reach);
  EXPECT_EQ(state.score, 321) << "charging scores nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Charges, JumpTable,
    ::testing::Values(JumpShape{1, 4, 467, 8},  // a tap let go within the first pause
                      JumpShape{5, 12, 439, 24}, JumpShape{10, 22, 359, 44},
                      JumpShape{15, 32, 229, 64}, JumpShape{21, 44, 7, 88},
                      JumpShape{30, 44, 7, 88}));  // held past 21 passes: no higher

TEST_F(BallRun, ChargingFreezesTheWorld) {
  constexpr int AT = 300, PASSES = 30;
  empty_field();
  std::vector<std::uint8_t> before;
  double pressed_at = 0;
  Jump jump{state, AT, PASSES};
  set_player([&](int ms) {
    const auto phase = jump.phase;
    jump(ms);
    if (phase == Jump::WAITING && jump.phase == Jump::CHARGING) {
      before = snapshot();
      pressed_at = headless::now();
    }
    if (phase != Jump::CHARGING) return;
    const int pass = jump.pauses;
    SCOPED_TRACE("charge pause " + std::to_string(pass));
    if (pass == 1 || pass == 21 || pass == PASSES) {
      ExpectedPage unchanged;
      unchanged.pixels = before;
      EXPECT_TRUE(same_page(snapshot(), unchanged));
    }
    EXPECT_EQ(state.ball_x, AT);
    EXPECT_EQ(state.ball_y, 469);
    EXPECT_EQ(state.score, AT / 2);
    EXPECT_EQ(state.vy, -2 * std::min(pass, 21));
    EXPECT_NEAR(headless::now() - pressed_at, 0.020 * pass, 1e-9);
  });
  game::run_stage(state);
  EXPECT_EQ(jump.pauses, PASSES);
}

TEST_F(BallRun, APressLetGoBetweenTwoPollsIsMissed) {
  empty_field();
  set_player([&](int) {
    if (state.ball_x == 300) {
      headless::hold(SPACE);
      headless::release(SPACE);
    }
  });
  game::run_stage(state);
  EXPECT_EQ(sleeps_.size(), 321u) << "no charge pause";
  for (const auto& f : frames()) EXPECT_EQ(f.ball_y, 469);
}

TEST_F(BallRun, SpaceInTheAirWaitsForTheLandingThenChargesAtOnce) {
  constexpr int TAKE_OFF = 200, PASSES = 5, AIRTIME = 12;
  empty_field();
  Jump jump{state, TAKE_OFF, PASSES};
  int second_charge_pauses = 0;
  set_player([&](int ms) {
    if (jump.phase != Jump::DONE) return jump(ms);
    if (state.ball_x == TAKE_OFF + 2) headless::hold(SPACE);  // the first airborne frame
    if (state.ball_x == TAKE_OFF + 2 * AIRTIME && state.jumping) {
      // Charging again from the landing point: let go after three pauses.
      if (++second_charge_pauses == 3) headless::release(SPACE);
    }
  });
  game::run_stage(state);

  const auto frames = this->frames();
  const std::size_t start = frame_at(frames, TAKE_OFF);
  for (int k = 1; k <= AIRTIME; ++k) {
    const game::State& f = frames[start + static_cast<std::size_t>(k)];
    EXPECT_EQ(f.ball_y, k == AIRTIME ? 469 : 469 + k * (k - 1 - 2 * PASSES)) << "frame " << k;
  }
  // Held all through the flight, Space added no pause: one sleep per column.
  for (int x = TAKE_OFF + 2; x < TAKE_OFF + 2 * AIRTIME; x += 2) {
    EXPECT_EQ(std::count_if(sleeps_.begin(), sleeps_.end(),
                            [x](const Sleep& s) { return s.state.ball_x == x; }),
              1)
        << "x = " << x;
  }
  // The sleeps right after the landing frame are the new charge's pauses.
  const int landing = TAKE_OFF + 2 * AIRTIME;
  std::vector<int> vy_at_landing;
  for (const auto& s : sleeps_) {
    if (s.state.ball_x == landing) vy_at_landing.push_back(s.state.vy);
  }
  // Landing frame (VY left by the flight), then three pauses at -2, -4, -6.
  ASSERT_EQ(vy_at_landing.size(), 4u);
  EXPECT_EQ(vy_at_landing[1], -2);
  EXPECT_EQ(vy_at_landing[3], -6);
  EXPECT_EQ(second_charge_pauses, 3);
}

// One pixel placed on or beside the path of a jump from x = 400.
struct Hit {
  std::string name;
  int passes;
  int x, y, colour;
  bool crash;  // at (x, y)
};

std::ostream& operator<<(std::ostream& out, const Hit& h) { return out << h.name; }

class HitTest : public BallRun, public ::testing::WithParamInterface<Hit> {};

TEST_P(HitTest, OnlyThePixelUnderTheBallCounts) {
  const Hit& hit = GetParam();
  empty_field();
  screen::set_pixel(hit.x, hit.y, hit.colour);
  screen::set_pixel(0, 469, 14);  // the pen back where the trail starts
  set_player(Jump{state, 400, hit.passes});
  game::run_stage(state);

  if (hit.crash) {
    EXPECT_TRUE(state.crashed);
    EXPECT_EQ(state.ball_x, hit.x);
    EXPECT_EQ(state.ball_y, hit.y);
    EXPECT_EQ(state.score, hit.x / 2 - 1);
  } else {
    EXPECT_FALSE(state.crashed);
    EXPECT_TRUE(state.stage_clear);
    EXPECT_EQ(state.score, 321);
  }
}

// A 1-pass jump from 400: (402, 467), (404, 467), (406, 469) still airborne,
// then the fall to row 473 lands on (408, 469). A 10-pass jump: (402, 449),
// (404, 431), ..., the top row 359 at (420, 359) and (422, 359).
INSTANTIATE_TEST_SUITE_P(
    Pixels, HitTest,
    ::testing::Values(Hit{"landing_frame_reads_row_469", 1, 408, 469, 15, true},
                      Hit{"row_the_fall_reached_is_not_read", 1, 408, 473, 15, false},
                      Hit{"back_on_the_ground_row_while_airborne", 1, 406, 469, 15, true},
                      Hit{"white_at_a_position", 10, 402, 449, 15, true},
                      Hit{"white_between_two_heights", 10, 402, 450, 15, false},
                      Hit{"white_between_two_columns", 10, 403, 431, 15, false},
                      Hit{"white_at_the_top", 10, 420, 359, 15, true},
                      Hit{"yellow_is_free", 10, 402, 449, 14, false},
                      Hit{"any_colour_but_white_is_free", 10, 404, 431, 7, false}),
    [](const ::testing::TestParamInfo<Hit>& info) { return info.param.name; });

TEST_F(BallRun, RollingIntoAPillarsBaseBurstsInRingsClippedAtTheBottom) {
  // Stage 1 with every pillar centred: the first stands on x = 160 to 163.
  std::vector<double> draws(12, 0.5);
  std::vector<int> ring_colour(21);
  for (int k = 1; k <= 20; ++k) {
    ring_colour[static_cast<std::size_t>(k)] = k % 15;  // ring 15 is black
    draws.push_back((k % 15 + 0.9) / 15);               // integer part, not rounding
  }
  constexpr double NEXT = 0.375;
  draws.push_back(NEXT);
  headless::script_random(draws);
  open_screen();
  state.stage = 1;
  state.hi_score = 100;
  game::build_stage(state);

  std::vector<std::uint8_t> before;
  set_player([&](int) {
    if (state.ball_x == 158 && before.empty()) before = snapshot();
  });
  game::run_stage(state);

  EXPECT_TRUE(state.crashed);
  EXPECT_EQ(state.ball_x, 160);
  EXPECT_EQ(state.ball_y, 469);
  EXPECT_EQ(state.score, 79);
  EXPECT_FALSE(state.stage_clear);
  EXPECT_FALSE(state.quit);
  EXPECT_EQ(screen::next_random(), NEXT) << "one draw per ring";

  // 79 frames, twenty 5 ms ring pauses, the 1000 ms pause, the frame's pause.
  ASSERT_EQ(sleeps_.size(), 79u + 20u + 2u);
  for (std::size_t i = 79; i < 99; ++i) EXPECT_EQ(sleeps_[i].ms, 5);
  EXPECT_EQ(sleeps_[99].ms, 1000);
  EXPECT_EQ(sleeps_[100].ms, 20);

  // Ring d (d = 2..41, the K-th inner square at 2K, outer at 2K + 1) owns the
  // pixels at chessboard distance d from the ball; rows below 479 are cut,
  // the sides run on across the status line. Everything else is unchanged.
  ExpectedPage expected;
  expected.pixels = before;
  for (int y = 469 - 41; y <= 469 + 41; ++y) {
    for (int x = 160 - 41; x <= 160 + 41; ++x) {
      const int d = std::max(std::abs(x - 160), std::abs(y - 469));
      if (d >= 2) expected.set(x, y, static_cast<std::uint8_t>(ring_colour[d / 2]));
    }
  }
  expected.set(160, 469, 14);
  EXPECT_TRUE(same_page(snapshot(), expected));
}

struct Clear {
  int stage, score;
  int next_stage, end_score;
  bool all_clear;
};

std::ostream& operator<<(std::ostream& out, const Clear& c) {
  return out << "stage " << c.stage << " from " << c.score << " points";
}

class ClearTest : public BallRun, public ::testing::WithParamInterface<Clear> {};

TEST_P(ClearTest, Scores321PointsAndAdvancesTheStage) {
  const Clear& c = GetParam();
  empty_field();
  state.stage = c.stage;
  state.score = c.score;
  std::string status_at_400;
  set_player([&](int) {
    if (state.ball_x == 400) status_at_400 = headless::text_at(60, 2, 44);
  });
  game::run_stage(state);

  EXPECT_EQ(frames().size(), 321u);
  EXPECT_EQ(state.score, c.end_score);
  EXPECT_EQ(state.stage, c.next_stage);
  EXPECT_EQ(state.all_clear, c.all_clear);
  EXPECT_TRUE(state.stage_clear);
  EXPECT_FALSE(state.crashed);
  EXPECT_EQ(state.ball_x, 642);
  // The high score shown is the one from before the game, though passed.
  EXPECT_EQ(status_at_400, status_line(c.score + 200, 100, c.stage));
  // The last line was written before the stage advanced.
  EXPECT_EQ(headless::text_at(60, 2, 44), status_line(c.end_score, 100, c.stage));
  // The trail runs along the whole ground row; the frame at 642 drew nothing.
  for (int x = 0; x < screen::WIDTH; ++x) ASSERT_EQ(headless::pixel(x, 469), 14) << "x = " << x;
  EXPECT_EQ(headless::pen().x, 642);
  EXPECT_EQ(headless::pen().y, 469);
}

INSTANTIATE_TEST_SUITE_P(Stages, ClearTest,
                         ::testing::Values(Clear{1, 0, 2, 321, false},
                                           Clear{10, 2889, 10, 3210, true}));  // stays at 10

TEST_F(BallRun, EscHeldAtAFrameStartEndsTheRunAfterThatWholeFrame) {
  empty_field();
  set_player([&](int) {
    if (state.ball_x == 100) headless::hold(screen::SCAN_ESC);
  });
  game::run_stage(state);

  EXPECT_TRUE(state.quit);
  EXPECT_EQ(state.ball_x, 102);
  EXPECT_EQ(state.score, 51);
  EXPECT_FALSE(state.stage_clear);
  EXPECT_EQ(headless::pixel(102, 469), 14);
  EXPECT_EQ(headless::text_at(60, 2, 44), status_line(51, 100, 1));
  ASSERT_EQ(sleeps_.size(), 51u);
  EXPECT_EQ(sleeps_.back().ms, 20);
}

}  // namespace
