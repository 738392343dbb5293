// The ball run: one loop of frames for a stage. Each frame reads the keys,
// charges or flies a jump, steps the ball right and tests the one pixel under
// it: white ends the game in a burst, anything else scores and extends the
// trail. The ball is never drawn as a shape; the yellow trail shows it.
#include <cmath>

#include "game_state.h"
#include "platform/screen.h"

namespace {

constexpr std::int32_t STEP = 2;            // pixels right per frame
constexpr std::int32_t CHARGE_STEP = 2;     // VY change per pass of the charge loop
constexpr std::int32_t CHARGE_LIMIT = -42;  // most negative VY a charge reaches
constexpr int CHARGE_PAUSE_MS = 20;
constexpr std::int32_t GRAVITY = 2;  // VY change per airborne frame
constexpr int FRAME_PAUSE_MS = 20;
constexpr std::int32_t RIGHT_EDGE = 640;  // BALL_X beyond this clears the stage

constexpr std::int32_t BURST_RINGS = 20;
constexpr std::int32_t RING_GROWTH = 2;  // the K-th inner square reaches 2K from the ball
constexpr double RING_COLOURS = 15.0;    // ring colours 0 to 14
constexpr int RING_PAUSE_MS = 5;
constexpr int CRASH_PAUSE_MS = 1000;

// The integer part (rounding down) of a non-negative value.
std::int32_t integer_part(double value) { return static_cast<std::int32_t>(std::floor(value)); }

using game::held;
using game::is_true;

// While Space stays down the world stands still: only VY changes.
void charge_jump() {
  GAME.JUMPING = screen::TRUE;
  GAME.VY = 0;
  do {
    if (GAME.VY > CHARGE_LIMIT) GAME.VY -= CHARGE_STEP;
    screen::sleep_ms(CHARGE_PAUSE_MS);
  } while (held(screen::SCAN_SPACE));
}

void fly() {
  GAME.BALL_Y += GAME.VY;
  GAME.VY += GRAVITY;
  if (GAME.BALL_Y > game::GROUND_ROW) {
    GAME.BALL_Y = game::GROUND_ROW;
    GAME.JUMPING = screen::FALSE;
  }
}

// Twenty double rings of random colours growing around the ball, then the
// crash point and a pause.
void burst() {
  for (std::int32_t k = 1; k <= BURST_RINGS; ++k) {
    const std::int32_t inner = RING_GROWTH * k;
    const std::int32_t c = integer_part(screen::next_random() * RING_COLOURS);
    screen::outline_rect(GAME.BALL_X - inner, GAME.BALL_Y - inner, GAME.BALL_X + inner,
                         GAME.BALL_Y + inner, c);
    const std::int32_t outer = inner + 1;
    screen::outline_rect(GAME.BALL_X - outer, GAME.BALL_Y - outer, GAME.BALL_X + outer,
                         GAME.BALL_Y + outer, integer_part(screen::last_random() * RING_COLOURS));
    screen::sleep_ms(RING_PAUSE_MS);
  }
  screen::set_pixel(GAME.BALL_X, GAME.BALL_Y, game::YELLOW);
  screen::sleep_ms(CRASH_PAUSE_MS);
  GAME.CRASHED = screen::TRUE;
}

void survive() {
  GAME.SCORE += 1;
  screen::outline_rect_from_pen(GAME.BALL_X, GAME.BALL_Y, game::YELLOW);  // the trail
  PRINT_STATUS(GAME.SCORE, GAME.HI_SCORE, GAME.STAGE);
}

void check_edge() {
  if (GAME.BALL_X > RIGHT_EDGE) {
    GAME.STAGE_CLEAR = screen::TRUE;
    GAME.STAGE += 1;
    if (GAME.STAGE > game::LAST_STAGE) {
      GAME.STAGE = game::LAST_STAGE;
      GAME.ALL_CLEAR = screen::TRUE;
    }
  }
}

}  // namespace

void RUN_STAGE() {
  do {
    GAME.QUIT = held(screen::SCAN_ESC) ? screen::TRUE : screen::FALSE;
    if (held(screen::SCAN_SPACE) && !is_true(GAME.JUMPING)) charge_jump();
    if (is_true(GAME.JUMPING)) fly();
    GAME.BALL_X += STEP;

    // Only the new position is tested; off the screen reads -1, not white.
    if (screen::read_pixel(GAME.BALL_X, GAME.BALL_Y) == game::WHITE) {
      burst();
    } else {
      survive();
    }

    check_edge();  // runs after a crash too, but x = 642 reads -1 and never crashes
    screen::sleep_ms(FRAME_PAUSE_MS);
  } while (!is_true(GAME.CRASHED) && !is_true(GAME.QUIT) && !is_true(GAME.STAGE_CLEAR));
}
