// The game's state and routines: game::State, the variables of one run of
// the program, which the caller owns and hands to each routine that reads or
// changes it; and the game flow, message, stage and ball-run routines. The
// platform behind them is platform/screen.h; nothing here draws by itself.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace game {

// The numbers are 32-bit signed integers, as the game's arithmetic (the
// status line's fields, the pillars' edges) is worked out on them; the flags
// are only ever true or false, so they are bool. All start at 0 and false.
struct State {
  std::int32_t hi_score = 0;  // best score so far, 100 once the title is up
  std::int32_t score = 0;     // points of the current game
  std::int32_t stage = 0;     // current stage, 1 to 10
  std::int32_t ball_x = 0;    // ball position in pixels
  std::int32_t ball_y = 0;
  std::int32_t vy = 0;       // vertical speed, pixels per frame, negative upward
  bool jumping = false;      // in the air, or a jump being charged
  bool crashed = false;      // the current game ended with the ball on white
  bool stage_clear = false;  // the ball has passed the right edge
  bool all_clear = false;    // stage 10 has been cleared
  bool quit = false;         // the player asked to leave (Esc)
};

// Numbers the routines share.
constexpr std::int32_t GROUND_ROW = 469;  // ball_y while the ball rolls
constexpr std::int32_t LAST_STAGE = 10;
constexpr std::int32_t BLACK = 0;
constexpr std::int32_t YELLOW = 14;  // ball start pixel, trail, crash point
constexpr std::int32_t WHITE = 15;   // pillars, borders, panel borders, text

// Whether the key with this set-1 scan code is held at this moment. The
// platform's key test answers -1 or 0, its truth values; no arithmetic of
// the game uses them, so the game takes a bool.
inline bool held(int scan_code) { return screen::key_held(scan_code) != screen::FALSE; }

// One line of text centred on text row `row`; `framed` first lays a black
// panel with a white border behind it.
void print_centred(std::int32_t row, const char* text, bool framed);

// The scoreboard on the bottom text row: score, high score and stage.
void print_status(std::int32_t score, std::int32_t hi_score, std::int32_t stage);

// Wipes the screen and draws a fresh playfield for state.stage.
void build_stage(State& state);

// Runs frames until the ball crashes, clears the stage or Esc is seen.
void run_stage(State& state);

// The program on `state`, as it was when the program started (all 0): title,
// games, high score, retry prompt and ending. Returns the exit status.
int play(State& state);

// play() on a state of its own: what main() hands the platform to run.
int run_program();

}  // namespace game
