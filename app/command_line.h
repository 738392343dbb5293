// What the program answers on its command line before any window opens.
#pragma once

#include <optional>

// Prints the usage for --help, or the version for --version, on standard
// output and returns the exit status: 0, or 1 when the output could not be
// written. Returns nothing for anything else, which the game ignores (it
// takes no options).
std::optional<int> answer_command_line(int argc, char** argv);
