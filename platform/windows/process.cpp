// The program's name, its game thread's timer, its error output and its
// sudden end on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "desktop/system.h"

namespace screen::desktop::system {

// A Windows program's standard handles may be absent, but the descriptors
// the backend opens never take their numbers.
void open_standard_streams() {}

// From the UTF-16 path, so any name Explorer can show comes out whole.
std::string program_name(const char*) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try again with more room
  }
  if (const auto slash = path.find_last_of(L"\\/"); slash != std::wstring::npos) {
    path.erase(0, slash + 1);
  }
  const int wide = static_cast<int>(path.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, path.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string name(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path.data(), wide, name.data(), bytes, nullptr, nullptr);
  return name;
}

// Windows' timer ticks every 15.6 ms by default, and a sleep lasts whole
// ticks: the game's 1 ms polls would take 15.6 ms and its 20 ms frames 31 ms.
// Asking for 1 ms ticks while the game runs keeps them what they say.
void begin_game_thread() { timeBeginPeriod(1); }

void end_game_thread() { timeEndPeriod(1); }

// In text mode the C runtime turns every "\n" into "\r\n", so the report's
// own "\r\n" would reach the reader as "\r\r\n".
void write_error_output(const std::string& bytes) {
  std::fflush(stderr);
  _setmode(_fileno(stderr), _O_BINARY);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

void write_error_bytes(const char* bytes, std::size_t size) {
  std::fflush(stderr);
  _setmode(_fileno(stderr), _O_BINARY);
  _write(_fileno(stderr), bytes, static_cast<unsigned>(size));
}

void end_process(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));  // not reached
}

}  // namespace screen::desktop::system
