// Standard output for a program of the Windows subsystem. Windows gives it
// no console, so text printed from a command prompt would be lost: then it
// goes to the prompt's own console, written through the console's handle
// (the C runtime's stdout was set up without one and cannot be reopened
// everywhere). Output already led somewhere is left alone, so
// "upswing.exe --help > help.txt" still writes the file.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/output.h"

namespace {

bool leads_somewhere(HANDLE out) {
  return out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
}

// The console of the program that started this one. Access denied means a
// console is already there (Wine attaches every program to its parent's).
HANDLE parent_console() {
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
    return INVALID_HANDLE_VALUE;  // started from Explorer: nobody to tell
  }
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

bool print_out(const char* text) {
  if (leads_somewhere(GetStdHandle(STD_OUTPUT_HANDLE))) {
    return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  }
  const HANDLE console = parent_console();
  if (console == INVALID_HANDLE_VALUE) return true;  // as a console program's output with none
  const auto length = static_cast<DWORD>(std::strlen(text));
  DWORD written = 0;
  const bool whole = WriteFile(console, text, length, &written, nullptr) && written == length;
  CloseHandle(console);
  return whole;
}
