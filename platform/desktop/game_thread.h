// The game's own thread of control: the game flow runs here, beside the main
// thread that serves the window, and tells the main thread when it is done.
#pragma once

#include <pthread.h>

namespace screen::desktop {

class GameThread {
 public:
  // Starts `game`; false when no thread can be had (the game has not run).
  // `wake` is called once the game is done, if a window is open then.
  bool start(int (*game)(), void (*wake)());
  // Waits for the game to end; its exit status.
  int join();

 private:
  static void* entry(void* self);
  void run();

  int (*game_)() = nullptr;
  void (*wake_)() = nullptr;
  int status_ = 0;
  pthread_t thread_{};
};

}  // namespace screen::desktop
