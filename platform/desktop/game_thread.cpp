// Runs the game flow on a named thread with a small stack and a tight timer.
#include "desktop/game_thread.h"

#include <pthread.h>

#include <cstddef>
#include <mutex>

#include "core/core.h"
#include "desktop/handshake.h"
#include "desktop/system.h"

namespace screen::desktop {
namespace {

// The game keeps its page and state in static memory and calls nothing deep:
// a stack of its own this size spares the 8 MB a thread gets by default,
// which a tight address-space limit may not have.
constexpr std::size_t GAME_STACK_BYTES = std::size_t{1} << 20;

}  // namespace

bool GameThread::start(int (*game)(), void (*wake)()) {
  game_ = game;
  wake_ = wake;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, GAME_STACK_BYTES);
  const bool started = pthread_create(&thread_, &attributes, &GameThread::entry, this) == 0;
  pthread_attr_destroy(&attributes);
  // Named apart from the main thread (the updater), so per-thread figures
  // (top -H, /proc/PID/task) tell the two apart.
  if (started) pthread_setname_np(thread_, "game");
  return started;
}

int GameThread::join() {
  pthread_join(thread_, nullptr);
  return status_;
}

void* GameThread::entry(void* self) {
  static_cast<GameThread*>(self)->run();
  return nullptr;
}

void GameThread::run() {
  // The game's pauses are its clock (20 ms frames, 1 ms polls).
  system::begin_game_thread();
  status_ = game_();
  system::end_game_thread();
  bool window_open = false;
  {
    std::lock_guard<std::mutex> guard(core::lock());
    requests().game_status = status_;
    requests().game_done = true;
    window_open = requests().window_open;
  }
  requests_changed().notify_all();
  if (window_open) wake_();
}

}  // namespace screen::desktop
