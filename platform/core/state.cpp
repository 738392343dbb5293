// The core's shared state: the lock, the page, the keyboard and the draw hook,
// and bringing all of the core back to a just-started process. Drawing itself
// lives in drawing.cpp, line.cpp and text.cpp.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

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
  Page& fresh = page();
  static_cast<PageState&>(fresh) = PageState{};
  // Only what is not black yet is cleared, a memory page at a time: the
  // picture's memory that was never drawn on stays untouched, so not
  // resident (the first opening of the screen finds all of it so).
  constexpr std::size_t CHUNK = 4096;
  static const std::array<std::uint8_t, CHUNK> black{};
  for (std::size_t at = 0; at < fresh.pixels.size(); at += CHUNK) {
    const std::size_t count = std::min(CHUNK, fresh.pixels.size() - at);
    if (std::memcmp(&fresh.pixels[at], black.data(), count) != 0) {
      std::memset(&fresh.pixels[at], 0, count);
    }
  }
  // A fresh page must be shown whole, whatever was on the window before.
  fresh.changed_rows.set();
  fresh.changed_text.set();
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
