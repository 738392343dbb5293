// How the updater sleeps between passes: 10 ms at most while anything
// happens, woken at once by input and by the game thread. On X11 it sleeps on the X connection and
// an eventfd itself and has SDL read events only when some came in (SDL's own wait reads the socket
// a dozen times a pass, which costs more than the pass when nothing happens); on other drivers it
// uses SDL's wait and a pushed event.
#pragma once

#include <SDL.h>

#include <atomic>

namespace screen::sdl {

class UpdaterWait {
 public:
  // Main thread, before the game may call wake().
  void bind(SDL_Window* window);
  // Main thread, once nobody calls wake() any more.
  void unbind();

  // Any thread: ends the current sleep, or the next one.
  void wake();

  // Main thread: sleeps until input arrives, wake() is called or
  // `timeout_ms` pass (longer after a quiet spell, on X11). Returns whether SDL must read and
  // translate events (SDL_PumpEvents) before they are taken from its queue.
  bool sleep(int timeout_ms);

 private:
  std::atomic<int> wake_fd_{-1};
  void* display_ = nullptr;  // the X connection, when on X11
  int x_fd_ = -1;
  Uint32 last_input_ = 0;
  Uint32 last_pump_ = 0;
  Uint32 last_wake_ = 0;
};

}  // namespace screen::sdl
