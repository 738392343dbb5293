// The game flow around the stages: the high-score notice (an equal score
// counts), the retry prompt and what it keeps, Esc during play and in the
// crash frame, the ending's key wait, and a screen that cannot be opened.
#include <string>
#include <vector>

#include "tests/game/game_rig.h"
#include "tools/player/player.h"

namespace {

constexpr int ESC = screen::SCAN_ESC;
constexpr int SPACE = screen::SCAN_SPACE;
constexpr double SEED_CLOCK = 1.0;  // ten stages the scripted player clears

const char* const NOTICE = "HI-SCORE ! !";
const char* const RETRY = "press [ SPACE ] key to retry";
const char* const QUIT = "[ Esc ] key to quit";
const char* const ENDING = "ALL STAGE CLEAR";

std::string notice_row() { return headless::text_at(22, 35, 12); }
std::string retry_row() { return headless::text_at(28, 27, 28); }
std::string quit_row() { return headless::text_at(33, 32, 19); }
std::string ending_row() { return headless::text_at(30, 34, 15); }
std::string status_row() { return headless::text_at(60, 2, 44); }

// Stage 1 with the first pillar's gap at the top (rows 6-194) and the second
// pillar standing on x = 268 + shift: a 21-pass jump from x = 100 passes the
// first pillar and lands on x = 188, and the ball rolls into the second.
std::vector<double> crash_layout(double second_shift_draw = 0.5) {
  std::vector<double> draws = {0.5, 0.0, second_shift_draw, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5,
                               0.5, 0.5};
  draws.resize(12 + 20, 0.5);  // the burst's rings
  return draws;
}
constexpr double SHIFT_MINUS_2 = 13.0 / 30.0;

// White-box hands for the flow tests: Space held for one poll on the title,
// the 21-pass jump from x = 100 once per game.
struct Hands {
  const game::State& state;
  bool title_done = false;
  bool space_down = false;
  int jump_pauses = -1;  // -1: not jumped in this game

  void title() {
    if (!space_down) {
      headless::hold(SPACE);
    } else {
      headless::release(SPACE);
      title_done = true;
    }
    space_down = !space_down;
  }

  void jump() {
    if (jump_pauses < 0 && state.ball_x == 100 && !state.jumping) {
      headless::hold(SPACE);
      jump_pauses = 0;
    } else if (jump_pauses >= 0 && jump_pauses < 21 && ++jump_pauses == 21) {
      headless::release(SPACE);
    }
  }

  // On the title and during play; true when it acted.
  bool play(int ms) {
    if (!title_done) {
      title();
      return true;
    }
    if (ms == 20) jump();
    return false;
  }
};

using GameFlow = GameRig;

struct SecondGame {
  std::string name;
  double second_shift_draw;
  int second_score;
  bool notice;
};

std::ostream& operator<<(std::ostream& out, const SecondGame& g) { return out << g.name; }

class HighScore : public GameRig, public ::testing::WithParamInterface<SecondGame> {};

TEST_P(HighScore, AnEqualScoreCountsAndTheStatusLineShowsItAtOnce) {
  const SecondGame& second = GetParam();
  std::vector<double> draws = crash_layout();
  for (double d : crash_layout(second.second_shift_draw)) draws.push_back(d);
  headless::script_random(draws);

  Hands hands{state};
  int prompts = 0;
  std::vector<std::string> notices, statuses;
  std::vector<int> hi_scores;
  set_player([&](int ms) {
    if (hands.play(ms)) return;
    if (ms != 1 || !state.crashed) return;
    if (hands.space_down) {  // the wait for Space's release
      headless::release(SPACE);
      hands.space_down = false;
      hands.jump_pauses = -1;
      return;
    }
    if (state.quit) return;  // the prompt's last poll, which found Esc
    ++prompts;
    notices.push_back(notice_row());
    statuses.push_back(status_row());
    hi_scores.push_back(state.hi_score);
    if (prompts == 1) {
      headless::hold(SPACE);
      hands.space_down = true;
    } else {
      headless::hold(ESC);
    }
  });
  EXPECT_EQ(run_program(), 0);

  ASSERT_EQ(prompts, 2);
  // The first game passes 100: a new high score.
  EXPECT_EQ(notices[0], NOTICE);
  EXPECT_EQ(hi_scores[0], 133);
  EXPECT_EQ(statuses[0], "SCORE:  133     HI-SCORE:  133     STAGE:  1");
  EXPECT_EQ(hi_scores[1], second.notice ? second.second_score : 133);
  if (second.notice) {
    EXPECT_EQ(notices[1], NOTICE);
  } else {
    EXPECT_NE(notices[1], NOTICE);
  }
  if (second.notice) {
    EXPECT_EQ(statuses[1], status_line(second.second_score, 133, 1));
  } else {
    // Not rewritten since the crash frame's burst ran across it.
    EXPECT_EQ(statuses[1].substr(0, 11), status_line(second.second_score, 133, 1).substr(0, 11));
  }
}

INSTANTIATE_TEST_SUITE_P(SecondGames, HighScore,
                         ::testing::Values(SecondGame{"equal_score", 0.5, 133, true},
                                           SecondGame{"one_point_less", SHIFT_MINUS_2, 132, false}),
                         [](const ::testing::TestParamInfo<SecondGame>& info) {
                           return info.param.name;
                         });

TEST_F(GameFlow, RetryKeepsTheHighScoreAndRestartsScoreAndStage) {
  headless::reset(SEED_CLOCK);
  player::Player player({1, player::AfterCrash::RETRY});  // clears stage 1, crashes in 2
  int crash_stage = 0, first_score = 0;
  bool checked = false;
  set_player([&](int ms) {
    player.look_and_act(ms);
    if (state.crashed && crash_stage == 0) {
      crash_stage = state.stage;
      first_score = state.score;
    }
    if (crash_stage && !state.crashed && ms == 20 && !checked) {  // the next game's first frame
      checked = true;
      EXPECT_EQ(state.stage, 1);
      EXPECT_EQ(state.score, 1);
      EXPECT_EQ(state.hi_score, first_score);
      EXPECT_EQ(status_row(), status_line(1, first_score, 1));
      headless::hold(ESC);
    }
  });
  EXPECT_EQ(run_program(), 0);

  EXPECT_TRUE(checked);
  EXPECT_EQ(crash_stage, 2);
  EXPECT_GT(first_score, 321);
  EXPECT_EQ(player.record().games, 2);
}

struct EscAt {
  std::string name;
  int stage, ball_x;  // Esc is held after the frame that leaves the ball here
  int end_score;
  bool all_clear;
};

std::ostream& operator<<(std::ostream& out, const EscAt& e) { return out << e.name; }

class EscDuringPlay : public GameRig, public ::testing::WithParamInterface<EscAt> {};

// Even past the high score, and even in the frame that clears stage 10.
TEST_P(EscDuringPlay, EndsTheProgramAfterThatFrameWithNoMessages) {
  const EscAt& at = GetParam();
  headless::reset(SEED_CLOCK);
  player::Player player;
  std::size_t esc_at = 0;
  set_player([&](int ms) {
    player.look_and_act(ms);
    if (esc_at == 0 && state.stage == at.stage && state.ball_x == at.ball_x && ms == 20) {
      headless::hold(ESC);
      esc_at = sleeps_.size();
    }
  });
  EXPECT_EQ(run_program(), 0);

  ASSERT_NE(esc_at, 0u);
  // The frame that saw Esc still ran and paused; nothing came after it.
  ASSERT_EQ(sleeps_.size(), esc_at + 1);
  EXPECT_EQ(sleeps_.back().ms, 20);
  EXPECT_EQ(state.score, at.end_score);
  EXPECT_EQ(state.all_clear, at.all_clear);
  EXPECT_EQ(state.hi_score, 100) << "Esc skips the high-score check";
  EXPECT_NE(notice_row(), NOTICE);
  EXPECT_NE(retry_row(), RETRY);
  EXPECT_NE(quit_row(), QUIT);
  EXPECT_NE(ending_row(), ENDING);
  EXPECT_EQ(status_row(), status_line(at.end_score, 100, at.stage));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, EscDuringPlay,
    ::testing::Values(EscAt{"second_frame_of_stage_2", 2, 2, 323, false},
                      EscAt{"frame_that_clears_stage_10", 10, 640, 3210, true}),
    [](const ::testing::TestParamInfo<EscAt>& info) { return info.param.name; });

class EscInTheCrashFrame : public GameRig, public ::testing::WithParamInterface<bool> {};

// Esc held in the frame the ball crashes: no high-score notice even at 133
// points, but the retry prompt shows, and its loop reads Esc afresh.
TEST_P(EscInTheCrashFrame, SkipsTheNoticeButShowsTheRetryPrompt) {
  const bool let_go_and_retry = GetParam();
  headless::script_random(crash_layout());
  Hands hands{state};
  std::size_t crash_frame = 0;
  int prompts = 0, next_game_stage = 0, next_game_score = -1;
  set_player([&](int ms) {
    if (hands.play(ms)) return;
    if (state.ball_x == 266 && ms == 20 && !state.crashed) headless::hold(ESC);
    if (ms == 5 && let_go_and_retry) headless::release(ESC);  // during the burst
    if (state.crashed && ms == 20 && crash_frame == 0) {
      crash_frame = sleeps_.size();
      EXPECT_TRUE(state.quit);
      EXPECT_EQ(state.ball_x, 268);
    }
    if (state.crashed && ms == 1 && prompts++ == 0) {
      EXPECT_EQ(state.quit, !let_go_and_retry);
      EXPECT_EQ(retry_row(), RETRY);
      EXPECT_EQ(quit_row(), QUIT);
      EXPECT_NE(notice_row(), NOTICE);
      EXPECT_EQ(state.hi_score, 100);
      if (let_go_and_retry) headless::hold(SPACE);
    } else if (state.crashed && ms == 1) {
      headless::release(SPACE);
    }
    if (!state.crashed && prompts > 0 && ms == 20 && next_game_score < 0) {
      next_game_stage = state.stage;
      next_game_score = state.score;
      headless::hold(ESC);
    }
  });
  EXPECT_EQ(run_program(), 0);

  ASSERT_NE(crash_frame, 0u);
  if (let_go_and_retry) {
    EXPECT_EQ(next_game_stage, 1);
    EXPECT_EQ(next_game_score, 1);
  } else {
    // One poll of the prompt, which found Esc still held.
    EXPECT_EQ(sleeps_.size(), crash_frame + 1);
    EXPECT_EQ(sleeps_.back().ms, 1);
    EXPECT_EQ(next_game_score, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(EscKeptOrLetGo, EscInTheCrashFrame, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "let_go_and_retry" : "kept";
                         });

class Ending : public GameRig, public ::testing::WithParamInterface<std::string> {};

// Keys typed during play and during the pause are thrown away; the program
// waits, polling every 25 ms, for one typed afterwards (the close button's
// key among them).
TEST_P(Ending, OnlyAKeyTypedAfterThePauseEndsTheProgram) {
  constexpr int KEY_AT_POLL = 10;
  headless::reset(SEED_CLOCK);
  player::Options options;
  options.leave_ending = false;
  player::Player player(options);
  int polls = 0;
  std::size_t queued_in_pause = 0, queued_at_first_poll = 99;
  std::string ending, notice, status;
  set_player([&](int ms) {
    player.look_and_act(ms);
    if (!state.all_clear && state.ball_x == 300 && ms == 20) headless::type("a");
    if (state.all_clear && ms == 1000) {
      headless::type("b");
      queued_in_pause = headless::queued();
    }
    if (state.all_clear && ms == 25) {
      if (++polls == 1) queued_at_first_poll = headless::queued();
      if (polls == KEY_AT_POLL) {
        ending = ending_row();
        notice = notice_row();
        status = status_row();
        headless::type(GetParam());
      }
    }
  });
  EXPECT_EQ(run_program(), 0);

  EXPECT_GE(queued_in_pause, 2u) << "keys from play were still queued";
  EXPECT_EQ(queued_at_first_poll, 0u);
  EXPECT_EQ(polls, KEY_AT_POLL) << "the key typed at the last poll ends it, nothing earlier";
  EXPECT_EQ(sleeps_.back().ms, 25);
  EXPECT_EQ(ending, ENDING);
  EXPECT_EQ(notice, NOTICE);
  EXPECT_EQ(status, "SCORE: 3210     HI-SCORE: 3210     STAGE: 10");
}

INSTANTIATE_TEST_SUITE_P(Keys, Ending,
                         ::testing::Values(std::string("c"), std::string("\x1b"),
                                           std::string{'\xFF', 'k'}));

// The report is fixed text, its line number included: the game names the
// call that opens the screen line 32 (game_flow.cpp's OPEN_SCREEN_LINE).
TEST_F(GameFlow, AScreenThatCannotOpenGivesTheReportAndStatus1) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "under node, what wasm writes to stderr never reaches CaptureStderr's file";
#endif
  headless::fail_open(true);
  ::testing::internal::CaptureStderr();
  const int status = run_program();
  const std::string report = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(status, 1);
  EXPECT_EQ(report,
            "\r\nAborting due to runtime error 1 (illegal function call) at line 32 of "
            "game_flow::()\r\n\r\n");
  EXPECT_TRUE(sleeps_.empty());
  EXPECT_FALSE(headless::pointer_hidden());
}

}  // namespace
