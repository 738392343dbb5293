// The scripted player: reads the picture, plans a way through each stage and
// holds Space for chosen times. It never reads the game's state.
#include "tools/player/player.h"

#include <algorithm>

#include "headless/headless.h"
#include "platform/screen.h"

namespace player {

namespace {

constexpr int BLACK = 0;
constexpr int YELLOW = 14;  // the ball's trail
constexpr int WHITE = 15;   // pillars, borders, panel borders
constexpr int GROUND = 469;
constexpr int STEP = 2;
constexpr int LAST_X = 640;  // beyond this the stage is cleared
constexpr int MAX_PASSES = 21;
constexpr int PASS_MS = 20;                            // one charge pass
constexpr int FRAME_MS = 20;                           // the ball's rhythm
constexpr int LOOK_AHEAD = 4 * MAX_PASSES + 4 + STEP;  // farthest a jump carries the ball

// The top border row of a panel, as a person sees it: a white line far wider
// than any pillar, with the panel's side going down from its left end.
struct Panel {
  int top, left, right;
};
constexpr Panel START_PANEL{380, 212, 428};
constexpr Panel RETRY_PANEL{204, 196, 444};
constexpr Panel ENDING_PANEL{220, 252, 396};

bool shows(const Panel& panel) {
  const int mid = (panel.left + panel.right) / 2;
  if (headless::pixel(panel.left, panel.top) != WHITE ||
      headless::pixel(panel.right, panel.top) != WHITE ||
      headless::pixel(mid, panel.top) != WHITE ||
      headless::pixel(panel.left, panel.top + 1) != WHITE ||
      headless::pixel(panel.left + 1, panel.top + 1) != BLACK) {
    return false;
  }
  for (int x = panel.left; x <= panel.right; ++x) {
    if (headless::pixel(x, panel.top) != WHITE) return false;
  }
  return true;
}

// The white pixels the ball could meet: the pillars standing on the ground,
// read column by column, and the top border.
class WhiteMap {
 public:
  explicit WhiteMap(const Picture& picture) : white_(screen::WIDTH * (GROUND + 1), false) {
    for (int x = 0; x < screen::WIDTH; ++x) {
      set(x, 0, picture(x, 0) == WHITE);
      if (picture(x, GROUND) != WHITE) continue;
      for (int y = 1; y <= GROUND; ++y) set(x, y, picture(x, y) == WHITE);
    }
  }
  bool white(int x, int y) const {
    if (x < 0 || x >= screen::WIDTH || y < 0 || y > GROUND) return false;
    return white_[static_cast<std::size_t>(y * screen::WIDTH + x)];
  }

 private:
  void set(int x, int y, bool w) { white_[static_cast<std::size_t>(y * screen::WIDTH + x)] = w; }
  std::vector<bool> white_;
};

// Where a jump of n passes from the ground at x ends: the landing x, a value
// past LAST_X when the stage clears in the air, or -1 when it hits white.
int jump_end(const WhiteMap& map, int x, int n) {
  const int airtime = 2 * n + 2;
  for (int k = 1; k <= airtime; ++k) {
    const int bx = x + STEP * k;
    if (bx > LAST_X) return bx;
    const int by = k == airtime ? GROUND : GROUND + k * (k - 1 - 2 * n);
    if (map.white(bx, by)) return -1;
  }
  return x + STEP * airtime;
}

}  // namespace

bool Plan::clearable() const { return at(STEP) >= 0; }

int Plan::at(int x) const {
  const auto i = static_cast<std::size_t>(x / STEP);
  return x >= 0 && i < action.size() ? action[i] : 0;
}

Plan plan_stage(const Picture& picture) {
  const WhiteMap map(picture);
  const int slots = LAST_X / STEP + 1;  // x = 0, 2, ..., 640
  std::vector<bool> way_on(static_cast<std::size_t>(slots + LOOK_AHEAD), false);
  auto open = [&](int x) { return x > LAST_X || way_on[static_cast<std::size_t>(x / STEP)]; };

  Plan plan;
  plan.action.assign(static_cast<std::size_t>(slots), -1);
  for (int x = LAST_X; x >= 0; x -= STEP) {
    int choice = -1;
    if (!map.white(x + STEP, GROUND) && open(x + STEP)) {
      choice = 0;
    } else {
      for (int n = 1; n <= MAX_PASSES && choice < 0; ++n) {
        const int end = jump_end(map, x, n);
        if (end >= 0 && open(end)) choice = n;
      }
    }
    plan.action[static_cast<std::size_t>(x / STEP)] = choice;
    way_on[static_cast<std::size_t>(x / STEP)] = choice >= 0;
  }
  return plan;
}

Player::Player(Options options) : options_(options) {}

void Player::look_and_act(int slept_ms) {
  if (charging_) {
    charge_ms_ += slept_ms;
    if (charge_ms_ >= charge_target_ms_) {
      headless::release(screen::SCAN_SPACE);
      charging_ = false;
    }
    return;
  }
  if (releasing_) {
    headless::release(screen::SCAN_SPACE);
    releasing_ = false;
    return;
  }
  if (shows(ENDING_PANEL)) {
    record_.ending_seen = true;
    if (options_.leave_ending) headless::type("x");
    return;
  }
  if (shows(RETRY_PANEL)) return on_title_or_retry(true);
  if (shows(START_PANEL)) return on_title_or_retry(false);
  // The ball moves to the frame's rhythm. Anything quicker or slower is the
  // burst of a crash, whose rings are no cue until the next stage is drawn.
  if (slept_ms != FRAME_MS) ball_lost_ = true;
  on_frame();
}

void Player::on_title_or_retry(bool retry) {
  if (retry) {
    if (!crash_counted_) ++record_.crashes;
    crash_counted_ = true;
    if (options_.after_crash == AfterCrash::QUIT) {
      headless::hold(screen::SCAN_ESC);
      return;
    }
  }
  ++record_.games;
  stage_in_game_ = 0;
  headless::hold(screen::SCAN_SPACE);
  releasing_ = true;
}

void Player::on_frame() {
  // A new stage: the trail is only the first frame's step from (0, 469).
  if (headless::pixel(STEP, GROUND) == YELLOW && headless::pixel(2 * STEP, GROUND) != YELLOW) {
    crash_counted_ = false;
    ++stage_in_game_;
    ++record_.stages_seen;
    const auto number = static_cast<std::size_t>(stage_in_game_);
    if (record_.stages_seen_by_number.size() <= number) {
      record_.stages_seen_by_number.resize(number + 1, 0);
      record_.unclearable_by_number.resize(number + 1, 0);
    }
    ++record_.stages_seen_by_number[number];
    plan_ = plan_stage(headless::pixel);
    if (!plan_.clearable()) ++record_.unclearable_by_number[number];
    last_ground_x_ = STEP;
    ball_lost_ = false;
  }
  if (ball_lost_) return;

  // The ball is where the trail ends on the ground row; it rolls there when
  // nothing of the trail stands above that point.
  int ball_x = -1;
  for (int x = std::min(last_ground_x_ + LOOK_AHEAD, screen::WIDTH - 1); x >= last_ground_x_; --x) {
    if (headless::pixel(x, GROUND) == YELLOW) {
      ball_x = x;
      break;
    }
  }
  if (ball_x < 0 || headless::pixel(ball_x, GROUND - 1) == YELLOW) return;
  last_ground_x_ = ball_x;

  if (stage_in_game_ > options_.stages_to_clear) return;
  const int passes = plan_.at(ball_x);
  if (passes <= 0) return;
  headless::hold(screen::SCAN_SPACE);
  charging_ = true;
  charge_ms_ = 0;
  charge_target_ms_ = passes * PASS_MS;
}

}  // namespace player
