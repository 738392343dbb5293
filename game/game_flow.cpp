// The program's flow: start-up and title, the loop of games, the high-score
// notice, the retry prompt and the ending. Stages are drawn by build_stage()
// and played by run_stage(); all text goes through print_centred() and
// print_status().
#include <string>

#include "game_state.h"
#include "platform/screen.h"

namespace game {
namespace {

constexpr std::int32_t FIRST_HI_SCORE = 100;  // set once the title is up
constexpr int NORMAL_END = 0;                 // exit status of every normal ending

// The steps of the program, below in the order it takes them.
void draw_title();
void title_wait(State& state);
void play_game(State& state);
void check_high_score(State& state);
void retry_prompt(State& state);
void ending();

}  // namespace

// Every normal path ends with status 0. A screen that cannot be opened ends
// the program with the runtime error report.
int play(State& state) {
  screen::seed_random(screen::clock_seconds());

  // The only call that can fail. Its report is a fixed text, "at line 32 of
  // game_flow::()", which the manual page quotes and a player may quote back
  // to us: the line is a number given here, not where the call happens to
  // stand in this file, so editing the file leaves the report as it is.
  constexpr int OPEN_SCREEN_LINE = 32;
  if (!screen::open_screen()) {
    return screen::runtime_error(screen::ERROR_ILLEGAL_FUNCTION_CALL, OPEN_SCREEN_LINE,
                                 __FILE_NAME__, "");
  }
  screen::hide_pointer();
  draw_title();
  state.hi_score = FIRST_HI_SCORE;

  title_wait(state);
  if (state.quit) return NORMAL_END;

  do {
    play_game(state);
    check_high_score(state);
    if (state.crashed) retry_prompt(state);
  } while (!state.all_clear && !state.quit);

  // Esc seen in the frame that clears stage 10 skips the ending too.
  if (!state.quit && state.all_clear) ending();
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

void wait_for_space_release() {
  while (held(screen::SCAN_SPACE)) screen::sleep_ms(KEY_POLL_MS);
}

void draw_title() {
  print_centred(TITLE_ROW, "UPSWING", false);
  print_centred(HELP_ROW, "press & hold [ SPACE ] key to charge JUMP power", false);
  print_centred(START_ROW, "press [ SPACE ] to start", true);
}

// Space held leaves; of the typed keys only Esc matters, one taken per poll
// (the close button's key and the spaces a held Space queues are ignored).
void title_wait(State& state) {
  for (;;) {
    if (held(screen::SCAN_SPACE) || state.quit) break;
    state.quit = screen::take_key() == ESC_KEY;
    screen::sleep_ms(KEY_POLL_MS);
  }
  wait_for_space_release();
}

// Stages one after another until a crash, Esc or the tenth stage cleared.
void play_game(State& state) {
  state.all_clear = false;
  state.stage = FIRST_STAGE;
  state.score = 0;
  state.crashed = false;
  do {
    build_stage(state);
    run_stage(state);
  } while (!state.crashed && !state.quit && !state.all_clear);
}

// An equal score counts as a new high score; Esc skips the notice.
void check_high_score(State& state) {
  if (state.quit || state.score < state.hi_score) return;
  state.hi_score = state.score;
  print_centred(HI_SCORE_ROW, "HI-SCORE ! !", true);
  print_status(state.score, state.hi_score, state.stage);
}

// Reads Esc afresh, so Esc held in the crash frame can still lead to a retry.
void retry_prompt(State& state) {
  print_centred(RETRY_ROW, "press [ SPACE ] key to retry", true);
  print_centred(QUIT_ROW, "[ Esc ] key to quit", true);
  do {
    state.quit = held(screen::SCAN_ESC);
    screen::sleep_ms(KEY_POLL_MS);
  } while (!held(screen::SCAN_SPACE) && !state.quit);
  wait_for_space_release();
}

// Keys typed during play or the pause are thrown away; a later one ends it.
void ending() {
  print_centred(ALL_CLEAR_ROW, "ALL STAGE CLEAR", true);
  screen::sleep_ms(ENDING_PAUSE_MS);
  while (!screen::take_key().empty()) {
  }
  while (screen::take_key().empty()) screen::sleep_ms(ENDING_POLL_MS);
}

}  // namespace
}  // namespace game
