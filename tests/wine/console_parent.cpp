// A console program that starts another program the way a command prompt
// starts a Windows one: with no standard handles of its own, so that what it
// prints reaches this console only if it attaches to it. Then writes what the
// console shows to OUTPUT, one line per console row, trailing blanks cut,
// and the program's exit status last.
// Usage: console_parent OUTPUT PROGRAM [ARGUMENT...]
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTPUT PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  std::string command = std::string("\"") + argv[2] + "\"";
  for (int i = 3; i < argc; ++i) command += std::string(" ") + argv[i];
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // No standard handles at all, as Windows gives a program of its GUI
  // subsystem (Wine would otherwise hand over its own).
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "cannot start %s (%lu)\n", argv[2], GetLastError());
    return 1;
  }
  WaitForSingleObject(process.hProcess, 60000);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);

  const HANDLE console =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) {
    std::fprintf(stderr, "no console to read (%lu)\n", GetLastError());
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  const SHORT width = info.dwSize.X;
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::vector<char> line(static_cast<std::size_t>(width));
    DWORD read = 0;
    ReadConsoleOutputCharacterA(console, line.data(), width, COORD{0, row}, &read);
    std::string text(line.data(), read);
    text.erase(text.find_last_not_of(' ') + 1);
    std::fprintf(out, "%s\n", text.c_str());
  }
  std::fprintf(out, "status %lu\n", status);
  return std::fclose(out) == 0 ? 0 : 1;
}
