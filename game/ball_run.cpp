// The ball run: one loop of frames for a stage. Each frame reads the keys,
// charges or flies a jump, steps the ball right and tests the one pixel under
// it: white ends the game in a burst, anything else scores and extends the
// trail. The ball is never drawn as a shape; the yellow trail shows it.
#include <cmath>

#include "game_state.h"
#include "platform/screen.h"

namespace game {
namespace {

constexpr std::int32_t STEP = 2;            // pixels right per frame
constexpr std::int32_t CHARGE_STEP = 2;     // vy change per pass of the charge loop
constexpr std::int32_t CHARGE_LIMIT = -42;  // most negative vy a charge reaches
constexpr int CHARGE_PAUSE_MS = 20;
constexpr std::int32_t GRAVITY = 2;  // vy change per airborne frame
constexpr int FRAME_PAUSE_MS = 20;
constexpr std::int32_t RIGHT_EDGE = 640;  // ball_x beyond this clears the stage

constexpr std::int32_t BURST_RINGS = 20;
constexpr std::int32_t RING_GROWTH = 2;  // the k-th inner square reaches 2k from the ball
constexpr double RING_COLOURS = 15.0;    // ring colours 0 to 14
constexpr int RING_PAUSE_MS = 5;
constexpr int CRASH_PAUSE_MS = 1000;

// The integer part (rounding down) of a non-negative value.
std::int32_t integer_part(double value) { return static_cast<std::int32_t>(std::floor(value)); }

// While Space stays down the world stands still: only vy changes.
void charge_jump(State& state) {
  state.jumping = true;
  state.vy = 0;
  do {
    if (state.vy > CHARGE_LIMIT) state.vy -= CHARGE_STEP;
    screen::sleep_ms(CHARGE_PAUSE_MS);
  } while (held(screen::SCAN_SPACE));
}

void fly(State& state) {
  state.ball_y += state.vy;
  state.vy += GRAVITY;
  if (state.ball_y > GROUND_ROW) {
    state.ball_y = GROUND_ROW;
    state.jumping = false;
  }
}

// Twenty double rings of random colours growing around the ball, then the
// crash point and a pause.
void burst(State& state) {
  const std::int32_t x = state.ball_x;
  const std::int32_t y = state.ball_y;
  for (std::int32_t k = 1; k <= BURST_RINGS; ++k) {
    const std::int32_t inner = RING_GROWTH * k;
    const std::int32_t colour = integer_part(screen::next_random() * RING_COLOURS);
    screen::outline_rect(x - inner, y - inner, x + inner, y + inner, colour);
    const std::int32_t outer = inner + 1;
    screen::outline_rect(x - outer, y - outer, x + outer, y + outer,
                         integer_part(screen::last_random() * RING_COLOURS));
    screen::sleep_ms(RING_PAUSE_MS);
  }
  screen::set_pixel(x, y, YELLOW);
  screen::sleep_ms(CRASH_PAUSE_MS);
  state.crashed = true;
}

void survive(State& state) {
  state.score += 1;
  screen::outline_rect_from_pen(state.ball_x, state.ball_y, YELLOW);  // the trail
  print_status(state.score, state.hi_score, state.stage);
}

void check_edge(State& state) {
  if (state.ball_x > RIGHT_EDGE) {
    state.stage_clear = true;
    state.stage += 1;
    if (state.stage > LAST_STAGE) {
      state.stage = LAST_STAGE;
      state.all_clear = true;
    }
  }
}

}  // namespace

void run_stage(State& state) {
  do {
    state.quit = held(screen::SCAN_ESC);
    if (held(screen::SCAN_SPACE) && !state.jumping) charge_jump(state);
    if (state.jumping) fly(state);
    state.ball_x += STEP;

    // Only the new position is tested; off the screen reads -1, not white.
    if (screen::read_pixel(state.ball_x, state.ball_y) == WHITE) {
      burst(state);
    } else {
      survive(state);
    }

    check_edge(state);  // runs after a crash too, but x = 642 reads -1 and never crashes
    screen::sleep_ms(FRAME_PAUSE_MS);
  } while (!state.crashed && !state.quit && !state.stage_clear);
}

}  // namespace game
