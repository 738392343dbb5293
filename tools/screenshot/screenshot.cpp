// Makes the README's pictures: runs the game on the headless backend with the
// scripted player and writes the title screen and a jump in flight as PNG
// files. The clock origin is fixed, so the stage (and so the pictures) come
// out the same on every run.
// Usage: upswing_screenshot OUTPUT_DIR   (writes title.png and jump.png)
#include <cstdio>
#include <string>
#include <vector>

#include "art/png.h"
#include "core/core.h"
#include "game/game_state.h"
#include "headless/headless.h"
#include "platform/screen.h"
#include "tools/player/player.h"

namespace {

constexpr double CLOCK_ORIGIN = 1.0;  // the seed: a stage with a clear jump in view
constexpr int FRAME_MS = 20;
constexpr int PILLAR_ROW = 5;  // above every gap: pillars are solid here
constexpr int COLOURS = 16;    // the game draws with indexes 0 to 15
// The jump picture: the ball coming down after a jump through the first
// pillar's gap, as it passes this row, so the trail shows the whole rise,
// the top of the arc and half of the fall.
constexpr int FALLING_PAST_ROW = 240;

game::State state;  // the game's, read at each of its sleeps

bool save(const std::string& path, const std::vector<std::uint8_t>& pixels) {
  std::vector<png::Rgb> palette;
  for (int i = 0; i < COLOURS; ++i) {
    const auto& c = screen::core::palette()[i];
    palette.push_back({c.r, c.g, c.b});
  }
  const bool ok = png::write_file(
      path, png::encode_indexed(screen::WIDTH, screen::HEIGHT, pixels.data(), palette));
  if (!ok) std::perror(path.c_str());
  return ok;
}

// The right edge of the n-th pillar from the left (1-based), -1 if none.
int pillar_right_edge(int n) {
  int seen = 0;
  for (int x = 1; x < screen::WIDTH; ++x) {
    const bool here = headless::pixel(x, PILLAR_ROW) == game::WHITE;
    const bool next = headless::pixel(x + 1, PILLAR_ROW) == game::WHITE;
    if (here && !next && ++seen == n) return x;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<std::uint8_t> title, jump;

  headless::reset(CLOCK_ORIGIN);
  player::Player person;
  headless::set_player([&](int slept_ms) {
    if (!jump.empty()) return;  // Esc is held: the game is on its way out
    if (title.empty()) {
      if (headless::text_at(28, 38, 7) == "UPSWING") title = headless::page();
      return;  // the first look at the title: the picture before any key
    }
    person.look_and_act(slept_ms);
    if (slept_ms != FRAME_MS || state.stage != 1 || !state.jumping) return;
    const int edge = pillar_right_edge(1);
    const bool falling = state.vy > 2;  // vy grew once more after the move
    if (edge > 0 && state.ball_x > edge && falling && state.ball_y >= FALLING_PAST_ROW) {
      jump = headless::page();
      headless::release(screen::SCAN_SPACE);
      headless::hold(screen::SCAN_ESC);
    }
  });
  const int status = screen::run_platform([] { return game::play(state); });
  headless::set_player(nullptr);

  if (status != 0 || title.empty() || jump.empty()) {
    std::fprintf(stderr, "%s: the game ended (status %d) before both pictures were taken\n",
                 argv[0], status);
    return 1;
  }
  return save(dir + "/title.png", title) && save(dir + "/jump.png", jump) ? 0 : 1;
}
