// The program's run on a state of its own, all fields 0 until the game sets them.
#include "game_state.h"

namespace game {

int run_program() {
  State state;
  return play(state);
}

}  // namespace game
