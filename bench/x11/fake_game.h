// The stand-in game that the naive baseline and the raw-Xlib floor show, so
// both give the probes what they look for in the real game: a title-like
// picture with text blocks in the title's text cells, a stage of pillars on
// Space release, a yellow trail rolling 2 px a frame along the ground row, a
// crash into the first pillar, a one-second pause and the retry prompt's two
// panels. Esc typed on the title or held at the prompt ends it. It is not the
// game: no jumps, no font, no high score. It knows nothing of any window.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <random>
#include <string>

namespace xbench {

class FakeGame {
 public:
  static constexpr int W = 640, H = 480;

  // fixed_rate: frames every 20 ms of a fixed grid (a tick loop); otherwise
  // each frame 20 ms after the previous one ran (as the game sleeps).
  explicit FakeGame(bool fixed_rate);

  // Runs what is due at `now_ms` with the keys as they are now; false once
  // the program should end.
  bool step(double now_ms, bool space_held, bool esc_typed, bool esc_held);
  // When step() must run next even without input; negative: only on input.
  double next_due_ms() const;

  const std::array<std::uint8_t, W * H>& page() const { return page_; }
  // Rows drawn since the last call, then cleared.
  std::bitset<H> take_changed();
  static std::uint32_t rgb(std::uint8_t colour);  // 0xRRGGBB of VGA colours 0-15

 private:
  enum class State { Title, WaitRelease, Play, Crashed, Retry };
  void put(int x, int y, std::uint8_t c);
  int get(int x, int y) const;
  void fill(int x1, int y1, int x2, int y2, std::uint8_t c);
  void outline(int x1, int y1, int x2, int y2, std::uint8_t c);
  void print_at(int row, int column, const std::string& text);
  void print_center(int row, const std::string& text, bool framed);
  void draw_title();
  void build_stage();
  void frame(double now_ms);
  double next_random();

  bool fixed_rate_;
  State state_ = State::Title;
  std::array<std::uint8_t, W * H> page_{};
  std::bitset<H> changed_;
  std::mt19937 rng_;
  int ball_x_ = 0, score_ = 0;
  double next_frame_ms_ = 0, crash_until_ms_ = 0;
};

}  // namespace xbench
