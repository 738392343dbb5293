// Both keyboard views: the held-key states by set-1 scan code and the queue of
// typed keys. Backends feed them; the game reads them through screen.h.
#include "core/core.h"

namespace screen::core {

namespace {
bool is_scan_code(int code) { return code >= 0 && code < 256; }
}  // namespace

void Keyboard::press(int scan_code) {
  if (is_scan_code(scan_code)) held[static_cast<std::size_t>(scan_code)] = true;
}

void Keyboard::release(int scan_code) {
  if (is_scan_code(scan_code)) held[static_cast<std::size_t>(scan_code)] = false;
}

void Keyboard::release_all() { held.fill(false); }

void Keyboard::push(std::string key) {
  queue.push_back(std::move(key));
  while (queue.size() > QUEUE_LIMIT) queue.pop_front();
}

std::string Keyboard::take() {
  if (queue.empty()) return "";
  std::string key = std::move(queue.front());
  queue.pop_front();
  return key;
}

}  // namespace screen::core

namespace screen {

int key_held(int scan_code) {
  if (scan_code < 0 || scan_code >= 256) return FALSE;
  std::lock_guard<std::mutex> guard(core::lock());
  return core::keyboard().held[static_cast<std::size_t>(scan_code)] ? TRUE : FALSE;
}

std::string take_key() {
  std::lock_guard<std::mutex> guard(core::lock());
  return core::keyboard().take();
}

}  // namespace screen
