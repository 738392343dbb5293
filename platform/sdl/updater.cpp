// The updater's pass and how the game thread wakes it for one.
#include "sdl/updater.h"

#include <atomic>
#include <mutex>

#include "core/core.h"

namespace screen::sdl {
namespace {

// Set once a wake-up is on its way and the updater has not yet run its
// pass, so a burst of drawing wakes it once, not once a call.
std::atomic<bool> wake_pending{false};

}  // namespace

UpdaterWait& updater_wait() {
  static UpdaterWait wait;
  return wait;
}

void wake_updater() {
  if (!wake_pending.exchange(true, std::memory_order_acq_rel)) updater_wait().wake();
}

bool Updater::pass() {
  wake_pending.store(false, std::memory_order_release);
  std::bitset<HEIGHT> rows;
  {
    std::lock_guard<std::mutex> guard(core::lock());
    // A new presenter has no surface yet, so a new window shows the whole page.
    rows = shown_.take(presenter_.needs_whole_page());
  }
  const bool presented = presenter_.show(shown_.data(), rows);
  shown_.done_with(rows);
  return presented;
}

}  // namespace screen::sdl
