// Runs the game flow on a named thread with a tight timer.
#include "sdl/game_thread.h"

#include <pthread.h>
#include <sys/prctl.h>

#include <mutex>

#include "core/core.h"
#include "sdl/handshake.h"
#include "sdl/updater.h"

namespace screen::sdl {

GameThread::GameThread(int (*game)()) : thread_([this, game] { run(game); }) {
  // Named apart from the main thread (the updater), so per-thread figures
  // (top -H, /proc/PID/task) tell the two apart.
  pthread_setname_np(thread_.native_handle(), "game");
}

int GameThread::join() {
  thread_.join();
  return status_;
}

void GameThread::run(int (*game)()) {
  // The game's pauses are its clock (20 ms frames, 1 ms polls): the kernel's
  // default 50 us of timer slack would lengthen every one of them.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  status_ = game();
  bool window_open = false;
  {
    std::lock_guard<std::mutex> guard(core::lock());
    requests().game_done = true;
    window_open = requests().window_open;
  }
  requests_changed().notify_all();
  if (window_open) wake_updater();
}

}  // namespace screen::sdl
