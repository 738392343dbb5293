// Stage construction from known random draws: pillar widths and places, gap
// rows, the borders and the start pixel, pixel for pixel, with the draws
// used (twelve, SHIFT before GAP_Y) and the halves rounded to even.
#include <array>
#include <string>
#include <vector>

#include "tests/game/game_rig.h"

namespace {

struct Pillar {
  int left, right, gap_top, gap_bottom;  // inclusive
};

struct Layout {
  std::string name;
  int stage;
  std::vector<double> draws;    // SHIFT, GAP_Y for each of the six pillars
  std::array<Pillar, 5> shown;  // the sixth lies beyond the right edge
};

std::ostream& operator<<(std::ostream& out, const Layout& l) { return out << l.name; }

constexpr double LARGEST = 0x1.fffffffffffffp-1;  // the largest draw below 1

const std::vector<double> CENTRED(12, 0.5);  // SHIFT 0, GAP_Y 230

class BuildStage : public GameRig, public ::testing::WithParamInterface<Layout> {};

TEST_P(BuildStage, DrawsThePillarsGapsBordersAndStartPixel) {
  const Layout& layout = GetParam();
  constexpr double NEXT = 0.375;  // the draw after the stage's twelve
  std::vector<double> draws = layout.draws;
  draws.push_back(NEXT);
  headless::script_random(draws);

  open_screen();
  // The previous stage's picture, and a ball somewhere in it.
  screen::fill_rect(0, 0, screen::WIDTH - 1, screen::HEIGHT - 1, 9);
  screen::set_cursor(40, 40);
  state = game::State{};
  state.stage = layout.stage;
  state.ball_x = 300;
  state.ball_y = 200;
  state.jumping = true;
  state.stage_clear = true;

  game::build_stage(state);

  ExpectedPage expected;
  for (const Pillar& p : layout.shown) {
    expected.fill(p.left, 0, p.right, 469, 15);
    expected.fill(p.left, p.gap_top, p.right, p.gap_bottom, 0);
  }
  expected.fill(0, 0, screen::WIDTH - 1, 0, 15);
  expected.fill(0, 470, screen::WIDTH - 1, 470, 15);
  expected.set(0, 469, 14);
  EXPECT_TRUE(same_page(snapshot(), expected));

  EXPECT_EQ(screen::next_random(), NEXT) << "a stage takes exactly twelve draws";
  EXPECT_EQ(headless::pen().x, 0);
  EXPECT_EQ(headless::pen().y, 469);
  EXPECT_EQ(headless::cursor_row(), 1);
  EXPECT_EQ(headless::cursor_column(), 1);
  EXPECT_EQ(state.ball_x, 0);
  EXPECT_EQ(state.ball_y, 469);
  EXPECT_FALSE(state.jumping);
  EXPECT_FALSE(state.stage_clear);
  EXPECT_EQ(state.stage, layout.stage);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BuildStage,
    ::testing::Values(
        // Pillars STAGE + 3 wide, gaps 201 - 12 STAGE rows around GAP_Y = 230.
        Layout{"stage_1_centred",
               1,
               CENTRED,
               {{{160, 163, 136, 324},
                 {268, 271, 136, 324},
                 {376, 379, 136, 324},
                 {484, 487, 136, 324},
                 {592, 595, 136, 324}}}},
        Layout{"stage_2_centred",
               2,
               CENTRED,
               {{{160, 164, 142, 318},
                 {268, 272, 142, 318},
                 {376, 380, 142, 318},
                 {484, 488, 142, 318},
                 {592, 596, 142, 318}}}},
        Layout{"stage_5_centred",
               5,
               CENTRED,
               {{{160, 167, 160, 300},
                 {268, 275, 160, 300},
                 {376, 383, 160, 300},
                 {484, 491, 160, 300},
                 {592, 599, 160, 300}}}},
        Layout{"stage_10_centred",
               10,
               CENTRED,
               {{{160, 172, 190, 270},
                 {268, 280, 190, 270},
                 {376, 388, 190, 270},
                 {484, 496, 190, 270},
                 {592, 604, 190, 270}}}},
        // SHIFT -15 and GAP_Y 100 first, SHIFT 15 and GAP_Y 360 fifth: the
        // outermost pillars, the widest ending at x = 619; the sixth, drawn at
        // x = 685, sets nothing.
        Layout{"stage_10_extremes",
               10,
               {0.0, 0.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, LARGEST, LARGEST, 0.0, 0.0},
               {{{145, 157, 60, 140},
                 {268, 280, 190, 270},
                 {376, 388, 190, 270},
                 {484, 496, 190, 270},
                 {607, 619, 320, 400}}}},
        // Draws that land exactly on .5 in floating point. Halves to even
        // turns 6.5, 7.5, -6.5, -7.5, -0.5 into 6, 8, -6, -8, 0 (halving
        // away from zero, truncating or adding 0.5 and flooring each get one
        // of them wrong), and GAP_Y 230.5, 231.5, 100.5, 359.5, 101.5 into
        // 230, 232, 100, 360, 102.
        Layout{"halves_to_even",
               1,
               {0x1.6eeeeeeeeeeefp-1, 0x1.00fc0fc0fc0fcp-1,   // SHIFT 6.5, GAP_Y 230.5
                0x1.8000000000000p-1, 0x1.02f42f42f42f4p-1,   // SHIFT 7.5, GAP_Y 231.5
                0x1.2222222222222p-2, 0x1.f81f81f81f820p-10,  // SHIFT -6.5, GAP_Y 100.5
                0x1.0000000000000p-2, 0x1.ff03f03f03f04p-1,   // SHIFT -7.5, GAP_Y 359.5
                0x1.eeeeeeeeeeeefp-2, 0x1.7a17a17a17a18p-8,   // SHIFT -0.5, GAP_Y 101.5
                0.5, 0.5},
               {{{166, 169, 136, 324},
                 {276, 279, 138, 326},
                 {370, 373, 6, 194},
                 {476, 479, 266, 454},
                 {592, 595, 8, 196}}}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

// The draws above must really land on .5, or the case proves nothing.
TEST(HalfDraws, LandExactlyOnHalves) {
  EXPECT_EQ(0x1.6eeeeeeeeeeefp-1 * 30.0 - 15.0, 6.5);
  EXPECT_EQ(0x1.8000000000000p-1 * 30.0 - 15.0, 7.5);
  EXPECT_EQ(0x1.2222222222222p-2 * 30.0 - 15.0, -6.5);
  EXPECT_EQ(0x1.0000000000000p-2 * 30.0 - 15.0, -7.5);
  EXPECT_EQ(0x1.eeeeeeeeeeeefp-2 * 30.0 - 15.0, -0.5);
  EXPECT_EQ(0x1.00fc0fc0fc0fcp-1 * 260.0 + 100.0, 230.5);
  EXPECT_EQ(0x1.02f42f42f42f4p-1 * 260.0 + 100.0, 231.5);
  EXPECT_EQ(0x1.f81f81f81f820p-10 * 260.0 + 100.0, 100.5);
  EXPECT_EQ(0x1.ff03f03f03f04p-1 * 260.0 + 100.0, 359.5);
  EXPECT_EQ(0x1.7a17a17a17a18p-8 * 260.0 + 100.0, 101.5);
}

}  // namespace
