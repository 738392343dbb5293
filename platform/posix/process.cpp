// The program's name, its game thread's timer, its error output and its
// sudden end on a Unix system.
#include <errno.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include "desktop/system.h"

namespace screen::desktop::system {

void open_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number, which is this one: those below it are open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) close(opened);
  }
}

// argv[0] is the name a user started us by; /proc/self/exe would resolve a
// symlink to its target.
std::string program_name(const char* argv0) {
  std::string name;
  if (argv0 != nullptr && *argv0 != '\0') {
    name = argv0;
  } else {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    name = length > 0 ? std::string(path, static_cast<std::size_t>(length))
                      : std::string(program_invocation_name);
  }
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return name;
}

// The kernel's default 50 us of timer slack would lengthen every one of the
// game's pauses, and they are its clock.
void begin_game_thread() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

void end_game_thread() {}

void write_error_output(const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

void write_error_bytes(const char* bytes, std::size_t size) {
  [[maybe_unused]] auto written = write(STDERR_FILENO, bytes, size);
}

void end_process(int status) {
  // The system call itself: _exit() may be wrapped (a sanitizer's wrapper
  // waits a second for other threads before it ends the process).
  syscall(SYS_exit_group, status);
  _exit(status);
}

}  // namespace screen::desktop::system
