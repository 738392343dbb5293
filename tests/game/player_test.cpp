// The scripted player, which sees only the picture, plays a whole game from
// a fixed seed: ten stages cleared, the ending shown, 3210 points.
#include <chrono>
#include <iostream>

#include "tests/game/game_rig.h"
#include "tools/player/player.h"

namespace {

// A start time whose ten layouts the player gets through.
constexpr double SEED_CLOCK = 1.0;

using ScriptedPlayer = GameRig;

TEST_F(ScriptedPlayer, ClearsAllTenStagesFromAFixedSeed) {
  headless::reset(SEED_CLOCK);
  player::Player player;
  set_player([&](int ms) { player.look_and_act(ms); });

  const auto started = std::chrono::steady_clock::now();
  const int status = run_program();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
  std::cout << "ten stages played in " << took.count() << " ms of real time, " << headless::now()
            << " s of game time\n";

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(state.all_clear);
  EXPECT_EQ(state.score, 3210);
  EXPECT_EQ(state.stage, 10);
  EXPECT_EQ(headless::text_at(30, 34, 15), "ALL STAGE CLEAR");
  EXPECT_EQ(headless::text_at(60, 2, 44), "SCORE: 3210     HI-SCORE: 3210     STAGE: 10");
  const player::Record& seen = player.record();
  EXPECT_TRUE(seen.ending_seen);
  EXPECT_EQ(seen.stages_seen, 10);
  EXPECT_EQ(seen.crashes, 0);
  EXPECT_EQ(seen.games, 1);
}

}  // namespace
