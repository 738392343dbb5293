// Both keyboard views: the held-key states by set-1 scan code, each key held
// while any source holds it, and the queue of typed keys. Backends feed them;
// the game reads them through screen.h.
#include <algorithm>

#include "core/core.h"

namespace screen::core {

namespace {
bool is_scan_code(int code) { return code >= 0 && code < 256; }
bool is_controller(Source source) { return source.kind == Source::Kind::CONTROLLER; }
}  // namespace

template <typename Test>
void Keyboard::let_go_if(Test test) {
  holds_.erase(std::remove_if(holds_.begin(), holds_.end(), test), holds_.end());
}

// False for a code outside 0..255, a repeat from the same source, or a controller press made
// without focus, though that last one is still recorded.
bool Keyboard::press(int scan_code, Source source) {
  if (!is_scan_code(scan_code)) return false;
  const auto same = [&](const Hold& hold) {
    return hold.scan_code == scan_code && hold.source == source;
  };
  // One hold per code and source, so a single release ends it however often the press repeated.
  if (std::any_of(holds_.begin(), holds_.end(), same)) return false;
  const bool aside = !focused_ && is_controller(source);
  holds_.push_back({scan_code, source, aside});
  return !aside;
}

// The hold is recorded even when typing is false. A repeat queues nothing, and any code but
// SCAN_SPACE queues Esc.
void Keyboard::press_button(int scan_code, Source source, bool typing) {
  if (press(scan_code, source) && typing) push(scan_code == SCAN_SPACE ? " " : "\x1b");
}

void Keyboard::release(int scan_code, Source source) {
  let_go_if([&](const Hold& hold) { return hold.scan_code == scan_code && hold.source == source; });
}

void Keyboard::release_all() { holds_.clear(); }

void Keyboard::release_all(Source source) {
  let_go_if([&](const Hold& hold) { return hold.source == source; });
}

bool Keyboard::held(int scan_code) const {
  return std::any_of(holds_.begin(), holds_.end(),
                     [&](const Hold& hold) { return hold.scan_code == scan_code && !hold.aside; });
}

void Keyboard::focus(bool gained) {
  focused_ = gained;
  if (gained) {
    let_go_if([](const Hold& hold) { return hold.source == KEYBOARD; });
  } else {
    let_go_if([](const Hold& hold) { return !is_controller(hold.source); });
  }
  // Controller holds outlive a loss of focus but are set aside: a button still down when focus
  // returns reads as held again without a new press.
  for (Hold& hold : holds_) hold.aside = !gained;
}

void Keyboard::push(std::string key) {
  // Past QUEUE_LIMIT the oldest keys are dropped, so the newest survive.
  queue_.push_back(std::move(key));
  while (queue_.size() > QUEUE_LIMIT) queue_.pop_front();
}

std::string Keyboard::take() {
  if (queue_.empty()) return "";
  std::string key = std::move(queue_.front());
  queue_.pop_front();
  return key;
}

}  // namespace screen::core

namespace screen {

int key_held(int scan_code) {
  // Keyboard's methods take no lock themselves, so it is taken here; the mutex is not recursive,
  // and the caller must not already hold it.
  std::lock_guard<std::mutex> guard(core::lock());
  return core::keyboard().held(scan_code) ? TRUE : FALSE;
}

std::string take_key() {
  std::lock_guard<std::mutex> guard(core::lock());
  return core::keyboard().take();
}

}  // namespace screen
