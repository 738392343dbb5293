// One short program run, title to retry prompt, held against a timeline and a
// picture worked out by hand: a 21-pass jump over the first pillar, a crash
// into the second, the burst, the high-score notice and the prompt.
#include <algorithm>
#include <utility>
#include <vector>

#include "tests/game/game_rig.h"

namespace {

constexpr int ESC = screen::SCAN_ESC;
constexpr int SPACE = screen::SCAN_SPACE;

// The colour of burst ring k, chosen so that every colour 0-14 shows up.
int ring_colour(int k) { return (k * 7) % 15; }

using WholeRun = GameRig;

TEST_F(WholeRun, TitleJumpCrashNoticeAndPromptMatchTheTimelineAndPicture) {
  // Stage 1: first gap centred on row 100 (rows 6-194), the rest on 230, all
  // pillars unshifted; then one draw per burst ring.
  std::vector<double> draws = {0.5, 0.0};
  draws.resize(12, 0.5);
  for (int k = 1; k <= 20; ++k) draws.push_back((ring_colour(k) + 0.25) / 15.0);
  headless::script_random(draws);

  constexpr std::size_t TAKE_OFF_SLEEP = 2 + 50;  // the frame pause at x = 100
  constexpr int PASSES = 21;
  std::vector<std::uint8_t> prompt_picture;
  set_player([&](int ms) {
    const std::size_t n = sleeps_.size();
    if (n == 1) headless::hold(SPACE);     // first title poll
    if (n == 2) headless::release(SPACE);  // the release wait
    if (n == TAKE_OFF_SLEEP) headless::hold(SPACE);
    if (n == TAKE_OFF_SLEEP + PASSES) headless::release(SPACE);
    if (n > TAKE_OFF_SLEEP + PASSES && ms == 1 && prompt_picture.empty()) {
      prompt_picture = snapshot();
      headless::hold(ESC);
    }
  });
  EXPECT_EQ(run_program(), 0);

  // The ball's path: rolling to 100, 44 airborne frames, rolling to 266,
  // the crash at 268 (the second pillar's base).
  std::vector<std::pair<int, int>> path;
  for (int x = 2; x <= 100; x += 2) path.emplace_back(x, 469);
  for (int k = 1; k <= 44; ++k) {
    const int y = 469 + k * (k - 1 - 2 * PASSES);
    path.emplace_back(100 + 2 * k, y >= 470 ? 469 : y);
  }
  for (int x = 190; x <= 266; x += 2) path.emplace_back(x, 469);
  ASSERT_EQ(path.size(), 133u);

  std::vector<int> timeline = {1, 1};
  timeline.insert(timeline.end(), 50, 20);      // frames to x = 100
  timeline.insert(timeline.end(), PASSES, 20);  // the charge
  timeline.insert(timeline.end(), 44 + 39, 20);
  timeline.insert(timeline.end(), 20, 5);  // the rings
  timeline.push_back(1000);
  timeline.push_back(20);  // the crash frame's own pause
  timeline.push_back(1);   // the prompt's first poll, where Esc goes down
  timeline.push_back(1);   // the poll that reads it, whose pause still runs
  std::vector<int> slept;
  for (const auto& s : sleeps_) slept.push_back(s.ms);
  EXPECT_EQ(slept, timeline);
  for (std::size_t i = 0; i < std::max(slept.size(), timeline.size()); ++i) {
    if (i >= slept.size() || i >= timeline.size() || slept[i] != timeline[i]) {
      ADD_FAILURE() << "first difference at sleep " << i << " of " << slept.size() << " (expected "
                    << timeline.size() << ")";
      break;
    }
  }

  ExpectedPage expected;
  for (int p = 0; p <= 432; p += 108) {
    expected.fill(p + 160, 0, p + 163, 469, 15);
    const int gap_y = p == 0 ? 100 : 230;
    expected.fill(p + 160, gap_y - 94, p + 163, gap_y + 94, 0);
  }
  expected.fill(0, 0, 639, 0, 15);
  expected.fill(0, 470, 639, 470, 15);
  expected.set(0, 469, 14);
  std::pair<int, int> pen{0, 469};
  for (const auto& at : path) {
    expected.outline(std::min(pen.first, at.first), std::min(pen.second, at.second),
                     std::max(pen.first, at.first), std::max(pen.second, at.second), 14);
    pen = at;
  }
  for (int k = 1; k <= 20; ++k) {
    const auto c = static_cast<std::uint8_t>(ring_colour(k));
    expected.outline(268 - 2 * k, 469 - 2 * k, 268 + 2 * k, 469 + 2 * k, c);
    expected.outline(268 - 2 * k - 1, 469 - 2 * k - 1, 268 + 2 * k + 1, 469 + 2 * k + 1, c);
  }
  expected.set(268, 469, 14);
  expected.fill(260, 156, 380, 188, 0);
  expected.outline(260, 156, 380, 188, 15);
  expected.text(22, 35, "HI-SCORE ! !");
  expected.text(60, 2, "SCORE:  133     HI-SCORE:  133     STAGE:  1");
  expected.fill(196, 204, 444, 236, 0);
  expected.outline(196, 204, 444, 236, 15);
  expected.text(28, 27, "press [ SPACE ] key to retry");
  expected.fill(236, 244, 412, 276, 0);
  expected.outline(236, 244, 412, 276, 15);
  expected.text(33, 32, "[ Esc ] key to quit");
  EXPECT_TRUE(same_page(prompt_picture, expected));

  EXPECT_EQ(state.hi_score, 133);
  EXPECT_EQ(state.score, 133);
  EXPECT_TRUE(state.crashed);
  EXPECT_TRUE(state.quit);
}

}  // namespace
