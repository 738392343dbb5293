// --help and --version: the questions a packager or a shell asks a program
// without wanting a window. Only the first argument is looked at.
#include "app/command_line.h"

#include <cstring>

#include "app/output.h"

namespace {

constexpr const char* USAGE =
    "Usage: upswing [--help | --version]\n"
    "\n"
    "A one-button arcade game. Hold Space to charge a jump and release it to\n"
    "leap through the gap in each pillar. Esc quits; Alt+Enter switches\n"
    "between the window and full screen. The left mouse button in the window\n"
    "and a game controller's A button act as Space, its Back button as Esc.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Any other argument is ignored. See upswing(6).\n";

constexpr const char* VERSION = "upswing " UPSWING_VERSION "\n";

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const char* first = argv[1];
  if (std::strcmp(first, "--help") == 0) return print_out(USAGE) ? 0 : 1;
  if (std::strcmp(first, "--version") == 0) return print_out(VERSION) ? 0 : 1;
  return std::nullopt;
}
