// The stand-in game's pictures and its few states.
#include "fake_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace xbench {
namespace {

// Runs a small scripted game as a state machine and draws it into an 8-bit page in memory. The
// caller hands the time and the key states to step(), which changes state and draws through
// helpers that all end in put(). That one method clips to the page and marks the row, so
// take_changed() can tell the caller which rows to show. Nothing here sleeps or reads a clock;
// next_due_ms() tells the caller when to come back.
constexpr int GROUND = 469;
constexpr double FRAME_MS = 20, CRASH_PAUSE_MS = 1000;
constexpr std::uint8_t BLACK = 0, YELLOW = 14, WHITE = 15;

constexpr std::array<std::uint32_t, 16> PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

}  // namespace

// The title's full-page fill marks every row, so the first take_changed() returns the whole page.
FakeGame::FakeGame(bool fixed_rate) : fixed_rate_(fixed_rate), rng_(std::random_device{}()) {
  draw_title();
}

std::uint32_t FakeGame::rgb(std::uint8_t colour) { return PALETTE[colour & 15]; }

std::bitset<FakeGame::H> FakeGame::take_changed() {
  std::bitset<H> rows = changed_;
  changed_.reset();
  return rows;
}

// Pixels off the page are dropped, which the crash burst needs: its squares reach row 469 + 41 =
// 510, past the last row, 479. A row is marked even when the pixel already had this colour.
void FakeGame::put(int x, int y, std::uint8_t c) {
  if (x < 0 || x >= W || y < 0 || y >= H) return;
  page_[static_cast<std::size_t>(y * W + x)] = c;
  changed_.set(static_cast<std::size_t>(y));
}

// Off the page the result is -1, which equals no colour.
int FakeGame::get(int x, int y) const {
  return x >= 0 && x < W && y >= 0 && y < H ? page_[static_cast<std::size_t>(y * W + x)] : -1;
}

// Corners may come in either order, and both ends are included.
void FakeGame::fill(int x1, int y1, int x2, int y2, std::uint8_t c) {
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) put(x, y, c);
}

void FakeGame::outline(int x1, int y1, int x2, int y2, std::uint8_t c) {
  fill(x1, y1, x2, y1, c);
  fill(x1, y2, x2, y2, c);
  fill(x1, y1, x1, y2, c);
  fill(x2, y1, x2, y2, c);
}

// A block per character in the text cell the game would print it in; the
// pattern varies with the character so it reads as text-like.
void FakeGame::print_at(int row, int column, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Rows and columns count from 1 in cells of 8 x 8 pixels: row 28, column 38 starts at x = 296,
    // y = 216. The whole cell is blacked first, so new text replaces old.
    int x0 = 8 * (column - 1 + static_cast<int>(i)), y0 = 8 * (row - 1);
    fill(x0, y0, x0 + 7, y0 + 7, BLACK);
    if (text[i] == ' ') continue;
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 6; ++c)
        if ((static_cast<unsigned char>(text[i]) >> ((r + c) % 7)) & 1) put(x0 + c, y0 + r, WHITE);
  }
}

void FakeGame::print_center(int row, const std::string& text, bool framed) {
  // A text of 24 characters starts in column 41 - 12 = 29. Framed on row 50, its box runs from
  // (212, 380) to (428, 412). The box must be drawn before the text, which it would otherwise
  // erase.
  int len = static_cast<int>(text.size()), col = 41 - len / 2;
  if (framed) {
    fill(8 * col - 20, 8 * row - 20, 8 * (len + col) + 4, 8 * row + 12, BLACK);
    outline(8 * col - 20, 8 * row - 20, 8 * (len + col) + 4, 8 * row + 12, WHITE);
  }
  print_at(row, col, text);
}

void FakeGame::draw_title() {
  fill(0, 0, W - 1, H - 1, BLACK);
  print_center(28, "UPSWING", false);
  print_center(45, "press & hold [ SPACE ] key to charge JUMP power", false);
  print_center(50, "press [ SPACE ] to start", true);
}

double FakeGame::next_random() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

// Stage 1's pillars with their gaps, the borders and the ball's start pixel.
void FakeGame::build_stage() {
  fill(0, 0, W - 1, H - 1, BLACK);
  for (int p = 0; p <= 540; p += 108) {
    int shift = static_cast<int>(std::nearbyint(next_random() * 30 - 15));
    fill(p + shift + 160, 0, p + shift + 163, GROUND, WHITE);
    // The gap's centre lies between 100 and 360, so its lower edge is at 454 at most. The pillar
    // therefore stays white on the ground row, and the ball hits the first one.
    int gap = static_cast<int>(std::nearbyint(next_random() * 260 + 100));
    fill(p + shift + 160, gap - 94, p + shift + 163, gap + 94, BLACK);
  }
  fill(0, 0, W - 1, 0, WHITE);
  // The floor line is one row below the ball's row; on the ball's own row its white would count as
  // a crash.
  fill(0, 470, W - 1, 470, WHITE);
  put(0, GROUND, YELLOW);
  ball_x_ = 0;
  score_ = 0;
}

void FakeGame::frame(double now_ms) {
  ball_x_ += 2;
  // The target pixel is tested before the trail is painted. Pillars are 4 pixels wide and the ball
  // moves 2, so it cannot jump over one.
  if (get(ball_x_, GROUND) == WHITE) {
    // Each round draws squares 2k and 2k + 1 pixels from the centre, so the 20 rounds cover
    // distances 2 to 41 without a gap. The centre is left out and gets the ball's colour
    // afterwards.
    for (int k = 1; k <= 20; ++k) {
      auto c = static_cast<std::uint8_t>(next_random() * 15);
      outline(ball_x_ - 2 * k, GROUND - 2 * k, ball_x_ + 2 * k, GROUND + 2 * k, c);
      outline(ball_x_ - 2 * k - 1, GROUND - 2 * k - 1, ball_x_ + 2 * k + 1, GROUND + 2 * k + 1, c);
    }
    put(ball_x_, GROUND, YELLOW);
    crash_until_ms_ = now_ms + CRASH_PAUSE_MS;
    state_ = State::Crashed;
    return;
  }
  // Starts on the previous ball pixel so that the trail has no holes.
  fill(ball_x_ - 2, GROUND, ball_x_, GROUND, YELLOW);
  ++score_;
  char status[64];
  std::snprintf(status, sizeof status, "SCORE: %4d     HI-SCORE:  100     STAGE:  1", score_);
  print_at(60, 2, status);
}

// A stage starts only after one call has seen Space held and a later one sees it released. Esc has
// an effect only on the title and at the retry prompt.
bool FakeGame::step(double now_ms, bool space_held, bool esc_typed, bool esc_held) {
  switch (state_) {
    case State::Title:
      if (esc_typed) return false;
      if (space_held) state_ = State::WaitRelease;
      break;
    case State::Retry:
      if (esc_held) return false;
      if (space_held) state_ = State::WaitRelease;
      break;
    case State::WaitRelease:
      if (!space_held) {
        build_stage();
        state_ = State::Play;
        next_frame_ms_ = now_ms;  // the first frame follows the stage at once
        frame(now_ms);
        next_frame_ms_ = now_ms + FRAME_MS;
      }
      break;
    case State::Play:
      if (now_ms < next_frame_ms_) break;
      // For a frame due at 100 but run at 107, the fixed grid gives 120 next and the other mode
      // 127. A call runs one frame at most, so a late fixed-rate caller catches up over several
      // calls.
      next_frame_ms_ = fixed_rate_ ? next_frame_ms_ + FRAME_MS : now_ms + FRAME_MS;
      frame(now_ms);
      break;
    case State::Crashed:
      if (now_ms >= crash_until_ms_) {
        print_center(28, "press [ SPACE ] key to retry", true);
        print_center(33, "[ Esc ] key to quit", true);
        state_ = State::Retry;
      }
      break;
  }
  return true;
}

// The result may already lie in the past. The states that give -1 change only on a key.
double FakeGame::next_due_ms() const {
  if (state_ == State::Play) return next_frame_ms_;
  if (state_ == State::Crashed) return crash_until_ms_;
  return -1;
}

}  // namespace xbench
