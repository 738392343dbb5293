// A memfd sized with SIGXFSZ held back: past a file-size limit (ulimit -f,
// systemd's LimitFSIZE) the kernel raises it beside the failed ftruncate,
// and its default action would end the program.
#include "linux/wayland/shared_memory.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

namespace screen::native::wayland {
namespace {

// The signal is blocked in this thread around the call and taken back if
// it came, so the failure is the call's alone.
bool grow(int fd, off_t size) {
  sigset_t file_size;
  sigemptyset(&file_size);
  sigaddset(&file_size, SIGXFSZ);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &file_size, &before);
  const bool grown = ftruncate(fd, size) == 0;
  if (!grown && sigismember(&before, SIGXFSZ) == 0) {
    const timespec at_once{};
    sigtimedwait(&file_size, nullptr, &at_once);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return grown;
}

}  // namespace

int shared_memory(std::size_t size) {
  const int fd = memfd_create("upswing", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (!grow(fd, static_cast<off_t>(size))) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace screen::native::wayland
