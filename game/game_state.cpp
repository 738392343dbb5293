// The one GAME_STATE of the program's run, all fields 0 until the game sets them.
#include "game_state.h"

GAME_STATE GAME;
