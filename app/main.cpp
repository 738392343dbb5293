// The program's entry point: answers --help and --version, or else hands
// the game flow to the platform, which runs it beside the window and returns
// its exit status. Other arguments are ignored.
#include "app/command_line.h"
#include "game/game_state.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  if (const auto answered = answer_command_line(argc, argv)) return *answered;
  return screen::run_platform(GAME_MAIN);
}
