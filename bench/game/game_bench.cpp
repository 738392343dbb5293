// Plays whole games, title to ending, with the scripted player on the
// headless rig and prints the wall time per ten-stage game (goal: 50 ms or
// less), and how many stage layouts of each number the player found no way
// through. Figures only; nothing here passes or fails.
//
//   game_bench [GAMES]     (default 200; game g starts its clock at g seconds)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/game_state.h"
#include "headless/headless.h"
#include "tools/player/player.h"

namespace {

using Clock = std::chrono::steady_clock;

game::State state;  // the game being played, read once it ends

struct Game {
  double wall_ms;
  bool cleared;
  player::Record record;
};

Game play(double seed_clock, const player::Options& options) {
  headless::reset(seed_clock);
  state = game::State{};
  player::Player player(options);
  headless::set_player([&](int ms) { player.look_and_act(ms); });
  const auto start = Clock::now();
  screen::run_platform([] { return game::play(state); });
  const std::chrono::duration<double, std::milli> took = Clock::now() - start;
  headless::set_player(nullptr);
  return {took.count(), state.all_clear && state.score == 3210, player.record()};
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

  // The player retries after a crash until it clears the tenth stage, so it
  // meets fresh layouts of every stage number; only games played through
  // without a crash are timed as ten-stage games.
  std::vector<double> cleared_ms;
  std::vector<long> seen(11, 0), unclearable(11, 0);
  for (int g = 1; g <= games; ++g) {
    const Game game = play(g, {10, player::AfterCrash::RETRY, true});
    const auto& r = game.record;
    if (game.cleared && r.crashes == 0) cleared_ms.push_back(game.wall_ms);
    for (std::size_t s = 1; s < r.stages_seen_by_number.size() && s <= 10; ++s) {
      seen[s] += r.stages_seen_by_number[s];
      unclearable[s] += r.unclearable_by_number[s];
    }
  }
  if (cleared_ms.empty()) {
    std::printf("no game of %d cleared all ten stages without a crash\n", games);
    return 1;
  }

  double total = 0;
  for (double ms : cleared_ms) total += ms;
  std::printf("ten-stage headless game: median %.2f ms wall per game (goal <= 50 ms)\n",
              percentile(cleared_ms, 0.5));
  std::printf("  %zu of %d games without a crash; mean %.2f ms, p90 %.2f ms, max %.2f ms\n",
              cleared_ms.size(), games, total / static_cast<double>(cleared_ms.size()),
              percentile(cleared_ms, 0.9), percentile(cleared_ms, 1.0));
  std::printf("  per frame: %.2f us (3210 frames a game)\n",
              1000.0 * percentile(cleared_ms, 0.5) / 3210.0);

  std::printf("stage layouts with no way through under the ball's rules:\n");
  for (std::size_t s = 1; s <= 10; ++s) {
    std::printf("  stage %2zu: %4ld of %5ld\n", s, unclearable[s], seen[s]);
  }
  return 0;
}
