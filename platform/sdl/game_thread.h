// The game's own thread of control: the game flow runs here, beside the main
// thread that serves the window, and tells the main thread when it is done.
#pragma once

#include <thread>

namespace screen::sdl {

class GameThread {
 public:
  // Starts `game` at once.
  explicit GameThread(int (*game)());
  // Waits for the game to end; its exit status.
  int join();

 private:
  void run(int (*game)());

  int status_ = 0;
  std::thread thread_;
};

}  // namespace screen::sdl
