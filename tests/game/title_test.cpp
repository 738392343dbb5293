// The title screen: its picture, Esc typed to leave, Space held from the
// start, and typed keys taken one per poll with only Esc counting.
#include <string>
#include <vector>

#include "tests/game/game_rig.h"

namespace {

constexpr int ESC = screen::SCAN_ESC;
constexpr int SPACE = screen::SCAN_SPACE;

ExpectedPage title_picture() {
  ExpectedPage page;
  page.text(28, 38, "UPSWING");
  page.text(45, 18, "press & hold [ SPACE ] key to charge JUMP power");
  page.outline(212, 380, 428, 412, 15);
  page.text(50, 29, "press [ SPACE ] to start");
  return page;
}

bool stage_built() { return headless::pixel(0, 469) == 14; }

using Title = GameRig;

TEST_F(Title, IsDrawnPixelForPixelWithTheHighScoreSet) {
  std::vector<std::uint8_t> seen;
  bool open = false, pointer_hidden = false;
  set_player([&](int) {
    if (!seen.empty()) return;
    seen = snapshot();
    open = headless::screen_is_open();
    pointer_hidden = headless::pointer_hidden();
    headless::type("\x1b");
  });
  EXPECT_EQ(run_program(), 0);

  EXPECT_TRUE(same_page(seen, title_picture()));
  EXPECT_TRUE(open);
  EXPECT_TRUE(pointer_hidden);
  ASSERT_FALSE(sleeps_.empty());
  EXPECT_EQ(sleeps_.front().state.hi_score, 100);
  EXPECT_EQ(headless::text_at(28, 38, 7), "UPSWING");
  EXPECT_EQ(headless::text_at(50, 29, 24), "press [ SPACE ] to start");
}

TEST_F(Title, EscTypedEndsAtTheNextPollDrawingNothingMore) {
  set_player([&](int) {
    if (sleeps_.size() == 1) headless::type("\x1b");
  });
  EXPECT_EQ(run_program(), 0);

  // The poll before Esc was typed and the poll that took it, 1 ms each.
  ASSERT_EQ(sleeps_.size(), 2u);
  EXPECT_EQ(sleeps_[0].ms, 1);
  EXPECT_EQ(sleeps_[1].ms, 1);
  EXPECT_EQ(state.stage, 0);
  EXPECT_TRUE(same_page(snapshot(), title_picture()));
}

TEST_F(Title, SpaceHeldFromTheStartBuildsNoStageUntilReleased) {
  constexpr std::size_t RELEASE_AT = 300;  // sleeps
  headless::hold(SPACE);
  bool built_while_held = false;
  std::size_t first_frame = 0;
  set_player([&](int ms) {
    if (sleeps_.size() < RELEASE_AT) {
      built_while_held = built_while_held || stage_built() || ms != 1;
    } else if (sleeps_.size() == RELEASE_AT) {
      headless::release(SPACE);
    } else if (first_frame == 0) {
      first_frame = sleeps_.size();
      headless::hold(ESC);
    }
  });
  EXPECT_EQ(run_program(), 0);

  EXPECT_FALSE(built_while_held);
  // Released at one 1 ms poll, the next sleep is the first frame of stage 1.
  ASSERT_EQ(first_frame, RELEASE_AT + 1);
  const Sleep& frame = sleeps_[first_frame - 1];
  EXPECT_EQ(frame.ms, 20);
  EXPECT_EQ(frame.state.stage, 1);
  EXPECT_EQ(frame.state.ball_x, 2);
}

// Keys a person might type on the title, none of them Esc: a letter, the
// space a held Space queues, Enter, the close button, an extended key.
const std::vector<std::string> NOT_ESC = {"a", " ", "\r", {'\xFF', 'k'}, {'\xFF', 'H'}};

TEST_F(Title, TakesOneTypedKeyPerPollAndOnlyEscQuits) {
  for (const auto& key : NOT_ESC) headless::type(key);
  const std::size_t keys = NOT_ESC.size();
  const std::size_t esc_at = keys + 3;  // a few empty polls after the last key
  std::vector<std::size_t> queued;
  bool left_title = false;
  set_player([&](int ms) {
    queued.push_back(headless::queued());
    left_title = left_title || ms != 1 || stage_built();
    if (sleeps_.size() == esc_at) headless::type("\x1b");
  });
  EXPECT_EQ(run_program(), 0);

  EXPECT_FALSE(left_title);
  ASSERT_EQ(queued.size(), esc_at + 1);
  for (std::size_t poll = 1; poll <= keys; ++poll) {
    EXPECT_EQ(queued[poll - 1], keys - poll) << "after poll " << poll;
  }
}

TEST_F(Title, EscBehindOtherKeysQuitsWhenItsTurnComesLeavingTheRest) {
  for (const char* key : {"a", "\x1b", "b"}) headless::type(key);
  set_player(nullptr);
  EXPECT_EQ(run_program(), 0);

  EXPECT_EQ(sleeps_.size(), 2u);
  EXPECT_EQ(headless::queued(), 1u);
}

}  // namespace
