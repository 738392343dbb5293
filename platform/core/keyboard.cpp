// Both keyboard views: the held-key states by set-1 scan code, each key held
// while any source holds it, and the queue of typed keys. Backends feed them;
// the game reads them through screen.h.
#include <algorithm>

#include "core/core.h"

namespace screen::core {

namespace {
bool is_scan_code(int code) { return code >= 0 && code < 256; }
}  // namespace

bool Keyboard::press(int scan_code, Source source) {
  if (!is_scan_code(scan_code)) return false;
  const auto same = [&](const Hold& hold) {
    return hold.scan_code == scan_code && hold.source == source;
  };
  if (std::any_of(holds_.begin(), holds_.end(), same)) return false;
  holds_.push_back({scan_code, source});
  return true;
}

void Keyboard::release(int scan_code, Source source) {
  holds_.erase(std::remove_if(holds_.begin(), holds_.end(),
                              [&](const Hold& hold) {
                                return hold.scan_code == scan_code && hold.source == source;
                              }),
               holds_.end());
}

void Keyboard::release_all() { holds_.clear(); }

void Keyboard::release_all(Source source) {
  holds_.erase(std::remove_if(holds_.begin(), holds_.end(),
                              [&](const Hold& hold) { return hold.source == source; }),
               holds_.end());
}

bool Keyboard::held(int scan_code) const {
  return std::any_of(holds_.begin(), holds_.end(),
                     [&](const Hold& hold) { return hold.scan_code == scan_code; });
}

void Keyboard::push(std::string key) {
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
  std::lock_guard<std::mutex> guard(core::lock());
  return core::keyboard().held(scan_code) ? TRUE : FALSE;
}

std::string take_key() {
  std::lock_guard<std::mutex> guard(core::lock());
  return core::keyboard().take();
}

}  // namespace screen
