// The native window's updater loop: poll() on the display's connection, an
// eventfd the game thread writes and the controllers' descriptor; after it,
// the display's events, the controllers' and one pass over the changed rows.
#include "linux/window.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/core.h"
#include "desktop/identity.h"
#include "desktop/system.h"
#include "linux/display_choice.h"

namespace screen::native {
namespace {

// Made once and kept open for good: a wake() racing the window's close then
// writes to this eventfd, never to a descriptor the number was reused for.
int wake_descriptor() {
  static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return fd;
}

// Finding the controllers (udev's enumeration, each device opened) and the
// display's later() take a few milliseconds each: not before the game's
// first pictures are up. The game draws its title just after the window
// opens, while the first picture is still on its way; work done right after
// that picture kept the title waiting.
constexpr std::chrono::milliseconds LATER{100};

// Set once a wake-up is on its way and the updater has not yet run its
// pass, so a burst of drawing wakes it once, not once a call.
std::atomic<bool> wake_pending{false};

Identity identity() {
  Identity who;
  who.caption = desktop::caption();
  who.app_id = desktop::app_id();
  const desktop::Icon icon = desktop::window_icon();
  if (icon.rgba != nullptr && icon.width == icon.height) {
    who.icon_rgba = icon.rgba;
    who.icon_size = icon.width;
  }
  return who;
}

std::unique_ptr<Display> connect(DisplaySystem system) {
  return system == DisplaySystem::WAYLAND ? connect_wayland() : connect_x11();
}

}  // namespace

void Window::wake() {
  if (wake_pending.exchange(true, std::memory_order_acq_rel)) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = write(wake_descriptor(), &one, sizeof one);
}

// The first system of the table whose server answers and takes the window;
// a bad UPSWING_DISPLAY is said on stderr, before the game's report that
// the screen did not open.
bool Window::open() {
  if (wake_descriptor() < 0) return false;
  const DisplayChoice choice = choose_displays(this_session());
  if (!choice.error.empty()) {
    desktop::system::write_error_output(desktop::caption() + ": " + choice.error + "\n");
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(core::lock());
    shown_.take(true);
  }
  const Identity who = identity();
  for (const DisplaySystem system : choice.order) {
    display_ = connect(system);
    if (display_ != nullptr && display_->open(who, shown_.data())) {
      pointer_hidden_ = false;
      started_later_ = false;
      return true;
    }
    display_.reset();
  }
  return false;
}

void Window::close() {
  controllers_.reset();
  display_.reset();
}

void Window::serve() {
  later_due_ = std::chrono::steady_clock::now() + LATER;
  while (serve_requests()) {
    pass();
    if (!started_later_ && std::chrono::steady_clock::now() >= later_due_) start_later();
    if (!wait()) desktop::display_lost();
  }
}

void Window::start_later() {
  started_later_ = true;
  controllers_ = make_controllers();
  if (controllers_ != nullptr) controllers_->start();
  display_->later();
}

bool Window::serve_requests() {
  const desktop::Asked asked = desktop::serve_requests();
  if (asked.game_done) return false;
  if (asked.hide_pointer && !pointer_hidden_) {
    display_->hide_pointer();
    pointer_hidden_ = true;
  }
  return true;
}

void Window::pass() {
  wake_pending.store(false, std::memory_order_release);
  std::bitset<HEIGHT> rows;
  {
    std::lock_guard<std::mutex> guard(core::lock());
    rows = shown_.take(display_->rows_wanted());
  }
  if (rows.any()) display_->show(shown_.data(), rows);
  shown_.done_with(rows);
}

bool Window::wait() {
  if (!display_->before_wait()) return false;
  const int controllers = controllers_ != nullptr ? controllers_->fd() : -1;
  pollfd fds[3] = {
      {display_->fd(), POLLIN, 0}, {wake_descriptor(), POLLIN, 0}, {controllers, POLLIN, 0}};
  const int count = controllers >= 0 ? 3 : 2;
  // Drawing and input wake us, so the only timeouts are the display's own
  // and, once, start_later().
  int timeout = display_->timeout_ms();
  if (!started_later_) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(later_due_ - std::chrono::steady_clock::now());
    const int due = static_cast<int>(std::max<std::int64_t>(0, left.count()));
    timeout = timeout < 0 ? due : std::min(timeout, due);
  }
  if (poll(fds, static_cast<nfds_t>(count), timeout) > 0) {
    if (fds[1].revents & POLLIN) {
      std::uint64_t woken = 0;
      [[maybe_unused]] auto got = read(fds[1].fd, &woken, sizeof woken);
    }
  }
  // Readable, or the server hung up: dispatch() finds out which.
  if (!display_->dispatch(fds[0].revents != 0)) return false;
  if (count == 3 && (fds[2].revents & POLLIN)) controllers_->dispatch();
  return true;
}

}  // namespace screen::native
