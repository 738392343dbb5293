// The program's flow: start-up and title, the loop of games, the high-score
// notice, the retry prompt and the ending. Stages are drawn by BUILD_STAGE
// and played by RUN_STAGE; all text goes through PRINT_CENTER/PRINT_STATUS.
#include <string>

#include "game_state.h"
#include "platform/screen.h"

namespace {

constexpr std::int32_t FIRST_HI_SCORE = 100;  // set once the title is up
constexpr int NORMAL_END = 0;                 // exit status of every normal ending

using game::is_true;

// The steps of the program, below in the order it takes them.
void draw_title();
void title_wait();
void play_game();
void check_high_score();
void retry_prompt();
void ending();

}  // namespace

// Every normal path ends with status 0. A screen that cannot be opened ends
// the program with the runtime error report, which names this call's line.
int GAME_MAIN() {
  screen::seed_random(screen::clock_seconds());

  // The only call that can fail. Its report names the line the game has
  // always given this call, whatever this file's layout.
  constexpr int OPEN_SCREEN_LINE = 32;
  if (!screen::open_screen()) {
    return screen::runtime_error(screen::ERROR_ILLEGAL_FUNCTION_CALL, OPEN_SCREEN_LINE,
                                 __FILE_NAME__, "");
  }
  screen::hide_pointer();
  draw_title();
  GAME.HI_SCORE = FIRST_HI_SCORE;

  title_wait();
  if (is_true(GAME.QUIT)) return NORMAL_END;

  do {
    play_game();
    check_high_score();
    if (is_true(GAME.CRASHED)) retry_prompt();
  } while (!is_true(GAME.ALL_CLEAR) && !is_true(GAME.QUIT));

  // Esc seen in the frame that clears stage 10 skips the ending too.
  if (!is_true(GAME.QUIT) && is_true(GAME.ALL_CLEAR)) ending();
  return NORMAL_END;
}

namespace {

constexpr std::int32_t TITLE_ROW = 28;
constexpr std::int32_t HELP_ROW = 45;
constexpr std::int32_t START_ROW = 50;
constexpr std::int32_t HI_SCORE_ROW = 22;
constexpr std::int32_t RETRY_ROW = 28;
constexpr std::int32_t QUIT_ROW = 33;
constexpr std::int32_t ALL_CLEAR_ROW = 30;

constexpr std::int32_t FIRST_STAGE = 1;
constexpr int KEY_POLL_MS = 1;  // title, retry and key-release waits
constexpr int ENDING_PAUSE_MS = 1000;
constexpr int ENDING_POLL_MS = 25;  // the final key wait
constexpr char ESC_KEY[] = "\x1b";

using game::held;

void wait_for_space_release() {
  while (held(screen::SCAN_SPACE)) screen::sleep_ms(KEY_POLL_MS);
}

void draw_title() {
  PRINT_CENTER(TITLE_ROW, "UPSWING", screen::FALSE);
  PRINT_CENTER(HELP_ROW, "press & hold [ SPACE ] key to charge JUMP power", screen::FALSE);
  PRINT_CENTER(START_ROW, "press [ SPACE ] to start", screen::TRUE);
}

// Space held leaves; of the typed keys only Esc matters, one taken per poll
// (the close button's key and the spaces a held Space queues are ignored).
void title_wait() {
  for (;;) {
    if (held(screen::SCAN_SPACE) || is_true(GAME.QUIT)) break;
    GAME.QUIT = screen::take_key() == ESC_KEY ? screen::TRUE : screen::FALSE;
    screen::sleep_ms(KEY_POLL_MS);
  }
  wait_for_space_release();
}

// Stages one after another until a crash, Esc or the tenth stage cleared.
void play_game() {
  GAME.ALL_CLEAR = screen::FALSE;
  GAME.STAGE = FIRST_STAGE;
  GAME.SCORE = 0;
  GAME.CRASHED = screen::FALSE;
  do {
    BUILD_STAGE();
    RUN_STAGE();
  } while (!is_true(GAME.CRASHED) && !is_true(GAME.QUIT) && !is_true(GAME.ALL_CLEAR));
}

// An equal score counts as a new high score; Esc skips the notice.
void check_high_score() {
  if (is_true(GAME.QUIT) || GAME.SCORE < GAME.HI_SCORE) return;
  GAME.HI_SCORE = GAME.SCORE;
  PRINT_CENTER(HI_SCORE_ROW, "HI-SCORE ! !", screen::TRUE);
  PRINT_STATUS(GAME.SCORE, GAME.HI_SCORE, GAME.STAGE);
}

// Reads Esc afresh, so Esc held in the crash frame can still lead to a retry.
void retry_prompt() {
  PRINT_CENTER(RETRY_ROW, "press [ SPACE ] key to retry", screen::TRUE);
  PRINT_CENTER(QUIT_ROW, "[ Esc ] key to quit", screen::TRUE);
  do {
    GAME.QUIT = held(screen::SCAN_ESC) ? screen::TRUE : screen::FALSE;
    screen::sleep_ms(KEY_POLL_MS);
  } while (!held(screen::SCAN_SPACE) && !is_true(GAME.QUIT));
  wait_for_space_release();
}

// Keys typed during play or the pause are thrown away; a later one ends it.
void ending() {
  PRINT_CENTER(ALL_CLEAR_ROW, "ALL STAGE CLEAR", screen::TRUE);
  screen::sleep_ms(ENDING_PAUSE_MS);
  while (!screen::take_key().empty()) {
  }
  while (screen::take_key().empty()) screen::sleep_ms(ENDING_POLL_MS);
}

}  // namespace
