// Where --help and --version print: standard output, wherever it leads.
#pragma once

#ifdef _WIN32
// upswing.exe has no console of its own: when standard output leads nowhere
// (not to a file, not to a pipe), the text goes to the console of the
// program that started it (cmd.exe, PowerShell), if it has one. See
// windows/output.cpp. False when the text could not be written.
bool print_out(const char* text);
#else
#include <cstdio>

// A terminal's program already writes to its terminal.
inline bool print_out(const char* text) {
  return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
}
#endif
