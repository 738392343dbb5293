// The game's variables and routines: GAME_STATE, the one instance the whole
// run shares, and the game flow, message, stage and ball-run routines. The
// platform behind them is platform/screen.h; nothing here draws by itself.
#pragma once

#include <cstdint>

#include "platform/screen.h"

// Every field is a 32-bit signed integer, 0 when the program starts; flags
// hold -1 (true) or 0 (false).
struct GAME_STATE {
  std::int32_t HI_SCORE = 0;  // best score so far, 100 once the title is up
  std::int32_t SCORE = 0;     // points of the current game
  std::int32_t STAGE = 0;     // current stage, 1 to 10
  std::int32_t BALL_X = 0;    // ball position in pixels
  std::int32_t BALL_Y = 0;
  std::int32_t VY = 0;           // vertical speed, pixels per frame, negative upward
  std::int32_t JUMPING = 0;      // in the air, or a jump being charged
  std::int32_t CRASHED = 0;      // the current game ended with the ball on white
  std::int32_t STAGE_CLEAR = 0;  // the ball has passed the right edge
  std::int32_t ALL_CLEAR = 0;    // stage 10 has been cleared
  std::int32_t QUIT = 0;         // the player asked to leave (Esc)
};

// The state of the program's run; the stage and the ball run change it.
extern GAME_STATE GAME;

// Numbers the routines share.
namespace game {
constexpr std::int32_t GROUND_ROW = 469;  // BALL_Y while the ball rolls
constexpr std::int32_t LAST_STAGE = 10;
constexpr std::int32_t BLACK = 0;
constexpr std::int32_t YELLOW = 14;  // ball start pixel, trail, crash point
constexpr std::int32_t WHITE = 15;   // pillars, borders, panel borders, text

// A flag is true when it is not 0 (the game itself stores -1).
inline bool is_true(std::int32_t flag) { return flag != screen::FALSE; }
// Whether the key with this set-1 scan code is held at this moment.
inline bool held(int scan_code) { return is_true(screen::key_held(scan_code)); }
}  // namespace game

// One line of text centred on text row `row`; a non-zero `framed` first lays
// a black panel with a white border behind it.
void PRINT_CENTER(std::int32_t row, const char* text, std::int32_t framed);

// The scoreboard on the bottom text row: score, high score and stage.
void PRINT_STATUS(std::int32_t score, std::int32_t hi_score, std::int32_t stage);

// Wipes the screen and draws a fresh playfield for GAME.STAGE.
void BUILD_STAGE();

// Runs frames until the ball crashes, clears the stage or Esc is seen.
void RUN_STAGE();

// The program: title, games, high score, retry prompt and ending. Returns the
// exit status.
int GAME_MAIN();
