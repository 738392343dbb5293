// The SDL backend's entry: run_platform() makes the main thread the window's
// updater and runs the game on a thread of its own; open_screen() and
// hide_pointer() are the game's requests to it. The two threads share only
// plain data under core::lock(): the page with its changed-row marks, the
// keyboard, and the requests of handshake.h. Everything SDL is touched by the
// main thread alone; the game thread only wakes it.
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "core/core.h"
#include "platform/screen.h"
#include "sdl/game_thread.h"
#include "sdl/handshake.h"
#include "sdl/system.h"
#include "sdl/updater.h"
#include "sdl/window.h"

namespace screen {
namespace {

void write_report() {
  const std::string report = core::error_report();
  if (!report.empty()) sdl::system::write_error_output(report);
}

// What the window needs could not be had (its thread, its memory): the game
// runs here, finds that its screen does not open, and ends as it does on a
// machine without a display.
int run_without_window(int (*game)()) {
  {
    std::lock_guard<std::mutex> guard(core::lock());
    sdl::requests().serving = false;
  }
  const int status = game();
  write_report();
  return status;
}

}  // namespace

int run_platform(int (*game)()) {
  sdl::Requests& asked = sdl::requests();
  std::condition_variable& changed = sdl::requests_changed();
  {
    std::lock_guard<std::mutex> guard(core::lock());
    asked = sdl::Requests{};
    asked.serving = true;
  }
  std::unique_ptr<sdl::Window> owned;
  try {
    owned = std::make_unique<sdl::Window>();
  } catch (const std::bad_alloc&) {
    return run_without_window(game);
  }
  sdl::Window& window = *owned;
  sdl::GameThread game_thread;
  if (!game_thread.start(game)) return run_without_window(game);
  std::unique_lock<std::mutex> held(core::lock());
  for (;;) {
    changed.wait(held, [&asked] { return asked.game_done || asked.open_wanted; });
    if (asked.game_done) break;
    asked.open_wanted = false;
    held.unlock();
    const bool opened = window.open();
    // In place before the game hears of the window, so its first drawing wakes us.
    if (opened) core::set_draw_hook(&sdl::wake_updater);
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
  sdl::Requests& asked = sdl::requests();
  std::condition_variable& changed = sdl::requests_changed();
  core::reset_page();
  std::unique_lock<std::mutex> held(core::lock());
  if (!asked.serving) return false;
  asked.open_wanted = true;
  asked.open_answered = false;
  changed.notify_all();
  if (asked.window_open) {
    held.unlock();
    sdl::wake_updater();
    held.lock();
  }
  changed.wait(held, [&asked] { return asked.open_answered; });
  return asked.open_result;
}

void hide_pointer() {
  sdl::Requests& asked = sdl::requests();
  bool window_open = false;
  {
    std::lock_guard<std::mutex> guard(core::lock());
    asked.hide_pointer = true;
    window_open = asked.window_open;
  }
  if (window_open) sdl::wake_updater();
}

}  // namespace screen
