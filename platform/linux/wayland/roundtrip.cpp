// wl_display_sync's callback awaited through poll() with a timeout, the way
// wl_display_roundtrip() awaits it without one.
#include "linux/wayland/roundtrip.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>

namespace screen::native::wayland {
namespace {

void on_done(void* data, wl_callback* callback, std::uint32_t) {
  wl_callback_destroy(callback);
  *static_cast<wl_callback**>(data) = nullptr;
}

const wl_callback_listener DONE = {&on_done};

// Reads what the compositor sent, waiting at most until `deadline`; false
// on a failed connection or when nothing came in time.
bool read_until(wl_display* display, std::chrono::steady_clock::time_point deadline) {
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  if (wl_display_flush(display) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display);
    return false;
  }
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  pollfd p{wl_display_get_fd(display), POLLIN, 0};
  const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
  if (ready > 0) return wl_display_read_events(display) >= 0;
  wl_display_cancel_read(display);
  return ready < 0 && errno == EINTR;
}

}  // namespace

bool roundtrip(wl_display* display, std::chrono::steady_clock::time_point deadline) {
  wl_callback* pending = wl_display_sync(display);
  if (pending == nullptr) return false;
  wl_callback_add_listener(pending, &DONE, &pending);
  while (pending != nullptr) {
    if (!read_until(display, deadline) || wl_display_dispatch_pending(display) < 0) {
      if (pending != nullptr) wl_callback_destroy(pending);
      return false;
    }
  }
  return true;
}

}  // namespace screen::native::wayland
