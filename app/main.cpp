// The program's entry point: answers --help and --version, or else tells the
// platform who the program is and hands it the game flow, which it runs
// beside the window, returning the game's exit status. Other arguments are
// ignored but for the name the program was started by, its caption.
#include "app/command_line.h"
#include "app/identity.h"
#include "game/game_state.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  if (const auto answered = answer_command_line(argc, argv)) return *answered;
  register_identity();
  screen::register_program_name(argc > 0 ? argv[0] : nullptr);
  return screen::run_platform(game::run_program);
}
