// Stage construction: wipes the screen and draws six pillars, each cut by one
// random gap, the two white borders and the ball's start pixel. The stage
// number widens the pillars and narrows the gaps.
#include <cmath>

#include "game_state.h"
#include "platform/screen.h"

namespace game {
namespace {

constexpr std::int32_t PILLAR_SPACING = 108;  // p = 0, 108, ..., 540
constexpr std::int32_t PILLARS = 6;           // the sixth lies beyond the right edge
constexpr std::int32_t PILLAR_LEFT = 160;     // left edge = p + shift + 160
constexpr std::int32_t PILLAR_RIGHT = 162;    // right edge = p + shift + stage + 162
constexpr std::int32_t TOP_ROW = 0;
constexpr double SHIFT_RANGE = 30.0;  // shift = random * 30 - 15: -15 to 15
constexpr double SHIFT_LOW = -15.0;
constexpr double GAP_RANGE = 260.0;  // gap_y = random * 260 + 100: 100 to 360
constexpr double GAP_LOW = 100.0;
constexpr std::int32_t GAP_NARROWING = 6;  // the gap loses 6 rows a side per stage
constexpr std::int32_t GAP_HALF = 100;     // half gap = 100 - 6 stage
constexpr std::int32_t BORDER_LEFT = 0;
constexpr std::int32_t BORDER_RIGHT = 640;  // the borders run to x = 640, clipped at 639
constexpr std::int32_t BOTTOM_BORDER_ROW = 470;
constexpr std::int32_t START_X = 0;

// Rounding to the nearest integer, halves to the even neighbour (the default
// floating-point rounding mode, which the program never changes).
std::int32_t round_half_even(double value) {
  return static_cast<std::int32_t>(std::nearbyint(value));
}

}  // namespace

void build_stage(State& state) {
  state.stage_clear = false;
  state.ball_x = START_X;
  state.ball_y = GROUND_ROW;
  state.jumping = false;

  screen::clear_screen();

  for (std::int32_t pillar = 0; pillar < PILLARS; ++pillar) {
    const std::int32_t p = pillar * PILLAR_SPACING;

    const std::int32_t shift = round_half_even(screen::next_random() * SHIFT_RANGE + SHIFT_LOW);
    const std::int32_t left = p + shift + PILLAR_LEFT;
    const std::int32_t right = p + shift + state.stage + PILLAR_RIGHT;
    screen::fill_rect(left, TOP_ROW, right, GROUND_ROW, WHITE);

    const std::int32_t gap_y = round_half_even(screen::next_random() * GAP_RANGE + GAP_LOW);
    const std::int32_t half_gap = GAP_HALF - GAP_NARROWING * state.stage;
    screen::fill_rect(left, gap_y - half_gap, right, gap_y + half_gap, BLACK);
  }

  screen::line(BORDER_LEFT, TOP_ROW, BORDER_RIGHT, TOP_ROW, WHITE);
  screen::line(BORDER_LEFT, BOTTOM_BORDER_ROW, BORDER_RIGHT, BOTTOM_BORDER_ROW, WHITE);

  // Also leaves the graphics pen here, where the ball's trail begins.
  screen::set_pixel(START_X, GROUND_ROW, YELLOW);
}

}  // namespace game
