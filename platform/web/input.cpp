// What the page's keyboard and pointer events do to the two key views. The
// page names a key by its USB usage (from KeyboardEvent.code); the set-1
// table, the queueing rules and the hold rule are the desktop's own.
#include <emscripten.h>

#include <string>

#include "web/input.h"

#include "core/core.h"
#include "core/keys.h"

extern "C" {

EMSCRIPTEN_KEEPALIVE int web_key_down(int usage, unsigned typed, int ctrl, int alt, int num_lock,
                                      int repeat) {
  using namespace screen;
  core::Modifiers modifiers;
  modifiers.ctrl = ctrl != 0;
  modifiers.alt = alt != 0;
  modifiers.num_lock = num_lock != 0;
  const std::string pressed = core::key_press_queues(usage, modifiers);
  const char typed_key = core::typed_character(typed);
  const int code = core::set1_code(usage);
  std::lock_guard<std::mutex> guard(core::lock());
  if (code != 0) core::keyboard().press(code, core::KEYBOARD);
  if (!pressed.empty()) core::keyboard().push(pressed);
  if (typed_key != 0) core::keyboard().push(std::string(1, typed_key));
  return core::asks_full_screen(usage, modifiers) && !repeat ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_key_up(int usage) {
  using namespace screen;
  if (const int code = core::set1_code(usage)) {
    std::lock_guard<std::mutex> guard(core::lock());
    core::keyboard().release(code, core::KEYBOARD);
  }
}

// Each pointer holds Space on its own: a second touch or a repeated report
// neither types a second space nor keeps Space down past its own release.
EMSCRIPTEN_KEEPALIVE void web_pointer_down(int pointer_id) {
  using namespace screen;
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().press_button(SCAN_SPACE, core::pointer(pointer_id));
}

EMSCRIPTEN_KEEPALIVE void web_pointer_up(int pointer_id) {
  using namespace screen;
  std::lock_guard<std::mutex> guard(core::lock());
  core::keyboard().release(SCAN_SPACE, core::pointer(pointer_id));
}

// A controller's button as the key it stands for, as on the desktop: held
// while down, its character typed on a new press unless `typing` is 0 (the
// first look after the focus came back: a button down then was pressed
// while the focus was away, or is still down from before).
EMSCRIPTEN_KEEPALIVE void web_pad_button(int pad, int scan_code, int down, int typing) {
  using namespace screen;
  std::lock_guard<std::mutex> guard(core::lock());
  if (!down) {
    core::keyboard().release(scan_code, core::controller(pad));
  } else {
    core::keyboard().press_button(scan_code, core::controller(pad), typing != 0);
  }
}

// A controller pulled out sends no release: it lets go of what it held.
EMSCRIPTEN_KEEPALIVE void web_pad_gone(int pad) {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  screen::core::keyboard().release_all(screen::core::controller(pad));
}

EMSCRIPTEN_KEEPALIVE void web_focus(int gained) {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  screen::core::keyboard().focus(gained != 0);
}
}
