// The updater's sleep on X11: the X socket and an eventfd under one poll().
#include "sdl/linux/x11/socket_wait.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "sdl/linux/x11/native.h"
#include "sdl/linux/x11/xlib.h"

namespace screen::sdl::x11 {
namespace {

// After input, SDL keeps reading events every pass for this long: it
// delivers some of them late on purpose (a focus change 200 ms on).
constexpr Uint32 ACTIVE_MS = 500;
// While nothing comes in, SDL still gets a look this often (it keeps the
// screen saver off from its event reading).
constexpr Uint32 IDLE_PUMP_MS = 250;
// With no input and no drawing for this long, the 10 ms tick stretches to
// IDLE_PUMP_MS: nothing can change on the window without waking us anyway
// (input wakes the socket, drawing the eventfd), and a 100 Hz wake-up alone
// costs about 0.3 % of a core here.
constexpr Uint32 QUIET_MS = ACTIVE_MS;

}  // namespace

SocketWait::~SocketWait() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void SocketWait::bind(SDL_Window* window) {
  unbind();
  const Native native = native_of(window);
  if (native.display == nullptr || !xlib::loaded()) return;
  // Made once and kept open for good: a wake() that raced an unbind() then
  // writes to this eventfd, never to a descriptor the number was reused for.
  if (wake_fd_ < 0) wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) return;
  display_ = native.display;
  x_fd_ = xlib::connection_fd(display_);
  last_input_ = last_pump_ = last_wake_ = SDL_GetTicks();
  bound_.store(true, std::memory_order_release);
}

void SocketWait::unbind() {
  bound_.store(false, std::memory_order_release);
  display_ = nullptr;
  x_fd_ = -1;
}

bool SocketWait::wake() {
  if (!bound_.load(std::memory_order_acquire)) return false;
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = write(wake_fd_, &one, sizeof one);
  return true;
}

bool SocketWait::sleep(int timeout_ms) {
  // Events Xlib already read (with a reply, say) leave the socket quiet.
  bool input = xlib::events_already_queued(display_) > 0;
  if (!input) {
    const bool quiet = SDL_GetTicks() - std::max(last_input_, last_wake_) >= QUIET_MS;
    pollfd fds[2] = {{x_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    poll(fds, 2, quiet ? static_cast<int>(IDLE_PUMP_MS) : timeout_ms);
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] auto got = read(fds[1].fd, &count, sizeof count);
      last_wake_ = SDL_GetTicks();
    }
    input = fds[0].revents != 0;  // readable, or the server hung up
  }
  const Uint32 now = SDL_GetTicks();
  if (input) last_input_ = now;
  const bool pump = input || now - last_input_ < ACTIVE_MS || now - last_pump_ >= IDLE_PUMP_MS;
  if (pump) last_pump_ = now;
  return pump;
}

}  // namespace screen::sdl::x11
