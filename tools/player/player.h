// A scripted player for the headless rig. Like a person at the keyboard it
// knows nothing of the game's variables: it looks at the picture, holds and
// releases Space (or Esc) and types keys. On each new stage it reads the
// pillars and gaps off the screen, works out a way through, and then holds
// Space for the chosen number of charge pauses at the chosen ground points.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace player {

// What the player does when the retry prompt shows.
enum class AfterCrash { RETRY, QUIT };

struct Options {
  int stages_to_clear = 10;  // from the next stage of a game on it stops jumping
  AfterCrash after_crash = AfterCrash::QUIT;
  bool leave_ending = true;  // type a key when "ALL STAGE CLEAR" shows
};

// What the player saw.
struct Record {
  int games = 0;        // games it started from the title or the retry prompt
  int stages_seen = 0;  // stage layouts it looked at
  int crashes = 0;      // retry prompts it saw
  bool ending_seen = false;
  std::vector<int> stages_seen_by_number;  // index = stage number in its game
  std::vector<int> unclearable_by_number;  // layouts with no way through
};

// The colour of pixel (x, y), -1 off the screen.
using Picture = std::function<int(int x, int y)>;

// A way through one stage: for every even x the ball can roll on, the jump to
// take from there (0: roll on, n: charge n passes, -1: no way through).
struct Plan {
  std::vector<int> action;  // index x / 2
  bool clearable() const;
  int at(int x) const;
};

// Reads the playfield of a freshly built stage and finds a way from x = 2
// to past the right edge under the ball's rules: 2 px a frame, a jump of n
// passes puts the k-th airborne frame on row 469 + k(k - 1 - 2n) and lands
// after 2n + 2 frames, and only the one pixel under the ball matters.
// Prefers rolling on, then the lowest jump that keeps a way open.
Plan plan_stage(const Picture& picture);

class Player {
 public:
  explicit Player(Options options = {});

  // Call after every sleep of the game (headless::set_player).
  void look_and_act(int slept_ms);

  const Record& record() const { return record_; }

 private:
  void on_title_or_retry(bool retry);
  void on_frame();

  Options options_;
  Record record_;
  Plan plan_;
  int stage_in_game_ = 0;
  int last_ground_x_ = 0;
  bool charging_ = false;
  int charge_ms_ = 0;
  int charge_target_ms_ = 0;
  bool releasing_ = false;  // Space held at a menu, to be let go next look
  bool crash_counted_ = false;
  bool ball_lost_ = true;  // no stage in sight, or it ended in a crash
};

}  // namespace player
