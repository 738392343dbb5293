// The game thread, the main thread's window and the handshake between them.
#include "desktop/frame.h"

#include <mutex>
#include <new>
#include <string>

#include "core/core.h"
#include "desktop/game_thread.h"
#include "desktop/handshake.h"
#include "desktop/system.h"

namespace screen::desktop {
namespace {

// Runs the game on its own thread while the calling thread opens, serves and closes the window.
// The two meet in the shared requests: open_screen() posts a request and sleeps until run(),
// serve_requests() or display_lost() answers it, and the end of the game arrives the same way.
// core::lock() guards those requests but is released around window calls and wakes. The wake
// pointer is written before the game thread starts, so that thread reads it without the lock.
void (*backend_wake)() = nullptr;

void write_report() {
  const std::string report = core::error_report();
  if (!report.empty()) system::write_error_output(report);
}

// What the window needs could not be had (its thread, its memory): the game
// runs here, finds that its screen does not open, and ends as it does on a
// machine without a display.
int run_without_window(int (*game)()) {
  {
    // With serving false, open_screen() returns false at once instead of waiting for an answer
    // that no thread would give.
    std::lock_guard<std::mutex> guard(core::lock());
    requests().serving = false;
  }
  const int status = game();
  write_report();
  return status;
}

void wake_window() {
  if (backend_wake != nullptr) backend_wake();
}

}  // namespace

int run(int (*game)(), const Backend& backend) {
  system::open_standard_streams();
  Requests& asked = requests();
  std::condition_variable& changed = requests_changed();
  {
    std::lock_guard<std::mutex> guard(core::lock());
    asked = Requests{};
    asked.serving = true;
  }
  backend_wake = backend.wake;
  std::unique_ptr<Window> owned;
  try {
    owned = backend.make_window();
  } catch (const std::bad_alloc&) {
    return run_without_window(game);
  }
  Window& window = *owned;
  GameThread game_thread;
  if (!game_thread.start(game, &wake_window)) return run_without_window(game);
  std::unique_lock<std::mutex> held(core::lock());
  for (;;) {
    // The wait gives up the lock while it sleeps, and its predicate catches a request posted
    // before the wait began.
    changed.wait(held, [&asked] { return asked.game_done || asked.open_wanted; });
    if (asked.game_done) break;
    asked.open_wanted = false;
    held.unlock();
    const bool opened = window.open();
    // In place before the game hears of the window, so its first drawing wakes us.
    if (opened) core::set_draw_hook(backend.wake);
    held.lock();
    asked.open_result = opened;
    asked.open_answered = true;
    asked.window_open = opened;
    changed.notify_all();
    if (opened) {
      held.unlock();
      window.serve();
      held.lock();
    }
  }
  const bool window_open = asked.window_open;
  asked.serving = false;
  held.unlock();

  // Join before closing: the game thread may still call the wake function after it has set
  // game_done and released the lock.
  const int status = game_thread.join();
  if (window_open) {
    core::set_draw_hook(nullptr);
    window.close();
    std::lock_guard<std::mutex> guard(core::lock());
    asked.window_open = false;
  }
  write_report();
  return status;
}

bool open_screen() {
  Requests& asked = requests();
  std::condition_variable& changed = requests_changed();
  // Must precede taking the lock, because reset_page() locks the same non-recursive mutex.
  core::reset_page();
  std::unique_lock<std::mutex> held(core::lock());
  if (!asked.serving) return false;
  asked.open_wanted = true;
  asked.open_answered = false;
  changed.notify_all();
  // With a window open the main thread is inside serve(), not waiting on the condition, so only a
  // wake gets the request noticed. An answer given while the lock is released is not lost, as the
  // wait below tests open_answered first.
  if (asked.window_open) {
    held.unlock();
    wake_window();
    held.lock();
  }
  changed.wait(held, [&asked] { return asked.open_answered; });
  return asked.open_result;
}

void hide_pointer() {
  Requests& asked = requests();
  bool window_open = false;
  {
    std::lock_guard<std::mutex> guard(core::lock());
    // The flag stays set, so a request made before the window opens is picked up by its first
    // serve_requests().
    asked.hide_pointer = true;
    window_open = asked.window_open;
  }
  if (window_open) wake_window();
}

Asked serve_requests() {
  std::lock_guard<std::mutex> guard(core::lock());
  Requests& asked = requests();
  Asked now;
  now.game_done = asked.game_done;
  now.hide_pointer = asked.hide_pointer;
  if (!now.game_done && asked.open_wanted) {  // opened once already: a fresh page, as if new
    asked.open_wanted = false;
    asked.open_answered = true;
    asked.open_result = true;
    requests_changed().notify_all();
  }
  return now;
}

void display_lost() {
  Requests& asked = requests();
  std::unique_lock<std::mutex> held(core::lock());
  if (asked.window_open || !asked.serving) {
    held.unlock();
    static const char message[] = "the connection to the display was lost\n";
    system::write_error_bytes(message, sizeof message - 1);
    system::end_process(DISPLAY_LOST_STATUS);
  }
  // A failed answer releases the game from open_screen(); this thread then waits for its exit
  // status.
  asked.open_result = false;
  asked.open_answered = true;
  requests_changed().notify_all();
  requests_changed().wait(held, [&asked] { return asked.game_done; });
  const int status = asked.game_status;
  // write_report() takes the lock itself, so it must be free here.
  held.unlock();
  write_report();
  system::end_process(status);
}

}  // namespace screen::desktop
