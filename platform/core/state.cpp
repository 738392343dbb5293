// The core's shared state: the lock, the page, the keyboard and the draw hook,
// and bringing all of the core back to a just-started process. Drawing itself
// lives in drawing.cpp, line.cpp and text.cpp.
#include <atomic>
#include <new>
#include <type_traits>

#include "core/core.h"

namespace screen::core {

namespace {
// The SDL backend sets the hook from its main thread while the game thread
// may be drawing, hence atomic.
std::atomic<void (*)()> draw_hook{nullptr};
}  // namespace

std::mutex& lock() {
  static std::mutex mutex;
  return mutex;
}

Page& page() {
  static Page the_page;
  return the_page;
}

Keyboard& keyboard() {
  static Keyboard the_keyboard;
  return the_keyboard;
}

void reset_page() {
  std::lock_guard<std::mutex> guard(lock());
  // Built afresh in place: assigning a temporary Page would first put the
  // whole 300 KB page on the calling thread's stack.
  static_assert(std::is_trivially_destructible_v<Page>);
  Page& fresh = *new (&page()) Page{};
  // A fresh page must be shown whole, whatever was on the window before.
  fresh.changed_rows.set();
}

void set_draw_hook(void (*hook)()) { draw_hook.store(hook); }

void notify_drawn() {
  if (auto hook = draw_hook.load()) hook();
}

void reset_core() {
  reset_page();
  {
    std::lock_guard<std::mutex> guard(lock());
    keyboard() = Keyboard{};
  }
  reset_random();
  clear_error_report();
  set_draw_hook(nullptr);
}

}  // namespace screen::core
