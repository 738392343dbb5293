// --help (and /? on Windows) and --version: the questions a packager or a
// shell asks a program without wanting a window. Only the first argument is
// looked at.
#include "app/command_line.h"

#include <cstring>

#include "app/output.h"
#ifdef UPSWING_ENVIRONMENT_HELP
#include "app/environment_help.h"  // written at build time: ENVIRONMENT_HELP
#endif

namespace {

#ifdef _WIN32
// Windows programs answer /? too; the manual page is Linux's, and the zip
// has README.txt beside the program in its place.
#define HELP_SWITCHES "--help | /?"
#define HELP_OPTION "  --help, /?  print this help and exit\n"
#define MORE "README.txt beside upswing.exe says more."
#else
#define HELP_SWITCHES "--help"
#define HELP_OPTION "  --help     print this help and exit\n"
#define MORE "See upswing(6)."
#endif

constexpr const char* USAGE =
    "Usage: upswing [" HELP_SWITCHES
    " | --version]\n"
    "\n"
    "A one-button arcade game. Hold Space to charge a jump and release it to\n"
    "leap through the gap in each pillar. Esc quits; Alt+Enter switches\n"
    "between the window and full screen. The left mouse button in the window\n"
    "and a game controller's A button act as Space, its Back button as Esc.\n"
    "\n" HELP_OPTION
    "  --version  print the version and exit\n"
    "\n"
    "Any other argument is ignored. " MORE "\n";

// The Linux program's window is found through the environment; the list is
// the manual page's.
#ifdef UPSWING_ENVIRONMENT_HELP
constexpr const char* ENVIRONMENT =
    "\n"
    "Environment variables read, by the game or the libraries that open its\n"
    "window (none of them changes the game):\n";
#endif

bool print_usage() {
  if (!print_out(USAGE)) return false;
#ifdef UPSWING_ENVIRONMENT_HELP
  return print_out(ENVIRONMENT) && print_out(ENVIRONMENT_HELP);
#else
  return true;
#endif
}

bool asks_for_help(const char* argument) {
#ifdef _WIN32
  if (std::strcmp(argument, "/?") == 0) return true;
#endif
  return std::strcmp(argument, "--help") == 0;
}

constexpr const char* VERSION = "upswing " UPSWING_VERSION "\n";

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const char* first = argv[1];
  if (asks_for_help(first)) return print_usage() ? 0 : 1;
  if (std::strcmp(first, "--version") == 0) return print_out(VERSION) ? 0 : 1;
  return std::nullopt;
}
