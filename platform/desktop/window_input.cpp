// The desktop window's input rules of window_input.h, into core::keyboard().
#include "desktop/window_input.h"

#include <chrono>
#include <cstdint>
#include <mutex>

#include "core/core.h"

namespace screen::desktop {
namespace {

// USB usages of the keys the Alt+F4 watch looks for.
constexpr int USAGE_F4 = 61;
constexpr int USAGE_LEFT_ALT = 226;
constexpr int USAGE_RIGHT_ALT = 230;

// The mouse's hold, beside the keyboard's (core::Keyboard's hold rule).
constexpr core::Source MOUSE = core::pointer(0);

bool is_alt(int usage) { return usage == USAGE_LEFT_ALT || usage == USAGE_RIGHT_ALT; }

// The Alt+F4 watch's clock: when each event was handled, which is what a
// close request arriving is measured against.
std::uint32_t now_ms() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

bool WindowInput::key_down(const Key& key) {
  alt_f4_.key_down(is_alt(key.usage), key.usage == USAGE_F4, key.modifiers.alt, now_ms());
  if (!has_keys()) return false;
  // A repeat presses nothing: the key is held already, or went down while
  // the keys were elsewhere and is not ours.
  if (const int code = core::set1_code(key.usage); code != 0 && !key.repeat) {
    std::lock_guard<std::mutex> guard(core::lock());
    core::keyboard().press(code, core::KEYBOARD);
  }
  if (core::asks_full_screen(key.usage, key.modifiers)) return !key.repeat;
  queue(key.queues);
  return false;
}

void WindowInput::key_up(int usage) {
  alt_f4_.key_up(is_alt(usage), now_ms());
  const int code = core::set1_code(usage);
  if (code == 0) return;
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().release(code, core::KEYBOARD);
}

void WindowInput::text(const std::string& keys) {
  if (has_keys()) queue(keys);
}

void WindowInput::queue(const std::string& keys) {
  if (keys.empty()) return;
  std::lock_guard<std::mutex> guard(core::lock());
  if (keys[0] == core::EXTENDED) {
    core::keyboard().push(keys);
    return;
  }
  for (const char key : keys) core::keyboard().push(std::string(1, key));
}

void WindowInput::button(bool down) {
  std::lock_guard<std::mutex> guard(core::lock());
  if (!down) {
    core::keyboard().release(SCAN_SPACE, MOUSE);
  } else if (core::keyboard().press(SCAN_SPACE, MOUSE)) {
    core::keyboard().push(" ");
  }
}

// Minimised counts as without the focus: the keys come back with the
// window, if the focus is still (or again) its own.
void WindowInput::focus(bool gained) {
  focused_ = gained;
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().focus(has_keys());
}

void WindowInput::minimised(bool minimised) {
  if (minimised == minimised_) return;
  const bool had = has_keys();
  minimised_ = minimised;
  if (has_keys() == had) return;
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().focus(has_keys());
}

void WindowInput::close_asked(bool alt_held) {
  if (alt_f4_.close_is_alt_f4(alt_held, now_ms())) return;
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().push(core::CLOSE_KEY);
}

}  // namespace screen::desktop
