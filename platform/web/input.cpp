// What the page's keyboard and pointer events do to the two key views. The
// page names a key by its USB usage (from KeyboardEvent.code); the set-1
// table and the queueing rules are the desktop's own.
#include <emscripten.h>

#include <string>

#include "web/input.h"

#include "core/core.h"
#include "core/keys.h"

namespace {

constexpr int USAGE_ENTER = 40;
constexpr int USAGE_KEYPAD_ENTER = 88;
constexpr int USAGE_F4 = 61;

// One code point as UTF-8.
std::string utf8(unsigned code_point) {
  std::string s;
  if (code_point < 0x80) {
    s += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    s += static_cast<char>(0xC0 | (code_point >> 6));
    s += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    s += static_cast<char>(0xE0 | (code_point >> 12));
    s += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (code_point >> 18));
    s += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return s;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int web_key_down(int usage, unsigned typed, int ctrl, int alt, int num_lock,
                                      int repeat) {
  using namespace screen;
  const bool enter = usage == USAGE_ENTER || usage == USAGE_KEYPAD_ENTER;
  const bool full_screen = alt && enter;
  // As on the desktop, Alt+F4 holds its keys but queues nothing.
  const bool alt_f4 = alt && usage == USAGE_F4;
  std::string pressed, typed_keys;
  if (!full_screen && !alt_f4) {
    core::Modifiers modifiers;
    modifiers.ctrl = ctrl != 0;
    modifiers.alt = alt != 0;
    modifiers.num_lock = num_lock != 0;
    pressed = core::key_press_queues(usage, modifiers);
    if (typed != 0) typed_keys = core::text_queues(utf8(typed).c_str());
  }
  const int code = core::set1_code(usage);
  std::lock_guard<std::mutex> guard(core::lock());
  if (code != 0) core::keyboard().press(code);
  if (!pressed.empty()) core::keyboard().push(pressed);
  for (char key : typed_keys) core::keyboard().push(std::string(1, key));
  return full_screen && !repeat ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_key_up(int usage) {
  using namespace screen;
  if (const int code = core::set1_code(usage)) {
    std::lock_guard<std::mutex> guard(core::lock());
    core::keyboard().release(code);
  }
}

EMSCRIPTEN_KEEPALIVE void web_release_all() {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  screen::core::keyboard().release_all();
}
}
