// How the updater sleeps between passes: 10 ms at most while anything
// happens, woken at once by input and by the game thread. On X11 it sleeps on
// the X connection itself (x11/socket_wait.h); elsewhere it uses SDL's wait
// and a pushed event.
#pragma once

#include <SDL.h>

#include <memory>

namespace screen::sdl {

namespace x11 {
class SocketWait;
}

class UpdaterWait {
 public:
  UpdaterWait();
  ~UpdaterWait();

  // Main thread, before the game may call wake().
  void bind(SDL_Window* window);
  // Main thread, once nobody calls wake() any more.
  void unbind();

  // Any thread: ends the current sleep, or the next one.
  void wake();

  // Main thread: sleeps until input arrives, wake() is called or
  // `timeout_ms` pass. Returns whether SDL must read and translate events
  // (SDL_PumpEvents) before they are taken from its queue.
  bool sleep(int timeout_ms);

 private:
  std::unique_ptr<x11::SocketWait> x11_;  // only where built with X11
};

}  // namespace screen::sdl
