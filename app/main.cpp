// The program's entry point: hands the game flow to the platform, which runs
// it beside the window and returns its exit status. Arguments are ignored.
#include "game/game_state.h"
#include "platform/screen.h"

int main() { return screen::run_platform(GAME_MAIN); }
