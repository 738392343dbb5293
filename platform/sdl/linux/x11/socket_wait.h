// The updater's sleep on X11: poll() on the X connection and an eventfd, so
// SDL reads events only when some came in (SDL's own wait reads the socket a
// dozen times a pass, which costs more than the pass when nothing happens).
#pragma once

#include <SDL.h>

#include <atomic>

namespace screen::sdl::x11 {

class SocketWait {
 public:
  SocketWait() = default;
  SocketWait(const SocketWait&) = delete;
  SocketWait& operator=(const SocketWait&) = delete;
  ~SocketWait();

  // Main thread. Binds nothing off X11 or without Xlib: bound() says.
  void bind(SDL_Window* window);
  void unbind();
  bool bound() const { return bound_.load(std::memory_order_acquire); }

  // Any thread, even while unbind() runs: ends the current sleep, or the
  // next one. False when unbound.
  bool wake();

  // Main thread, while bound: sleeps until input arrives, wake() is called
  // or `timeout_ms` pass (longer after a quiet spell). Returns whether SDL
  // must read and translate events (SDL_PumpEvents) before they are taken
  // from its queue.
  bool sleep(int timeout_ms);

 private:
  std::atomic<bool> bound_{false};
  int wake_fd_ = -1;  // set by the first bind() and never changed after
  void* display_ = nullptr;
  int x_fd_ = -1;
  Uint32 last_input_ = 0;
  Uint32 last_pump_ = 0;
  Uint32 last_wake_ = 0;
};

}  // namespace screen::sdl::x11
