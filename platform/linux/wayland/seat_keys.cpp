// The seat's keyboard through xkbcommon, into core::keyboard().
#include "linux/wayland/seat_keys.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/keys.h"
#include "linux/keys.h"
#include "linux/typed_keys.h"

namespace screen::native::wayland {
namespace {

// xkbcommon keycodes are evdev codes + 8, as X keycodes are.
constexpr std::uint32_t XKB_OFFSET = 8;

std::int64_t now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// xkbcommon writes its complaints about a keymap to stderr unless told not
// to; a player has no use for them.
void quiet(xkb_context*, xkb_log_level, const char*, va_list) {}

// The locale Compose sequences belong to, as setlocale would find it.
const char* compose_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "C";
}

void on_keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
               std::uint32_t size) {
  static_cast<Keys*>(data)->keymap(format, fd, size);
}
void on_enter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
  static_cast<Keys*>(data)->entered();
}
void on_leave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
  static_cast<Keys*>(data)->left();
}
void on_key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
            std::uint32_t state) {
  static_cast<Keys*>(data)->key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}
void on_modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                  std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  static_cast<Keys*>(data)->modifiers(depressed, latched, locked, group);
}
void on_repeat_info(void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
  static_cast<Keys*>(data)->repeat_info(rate, delay);
}

const wl_keyboard_listener LISTENER = {&on_keymap, &on_enter,     &on_leave,
                                       &on_key,    &on_modifiers, &on_repeat_info};

}  // namespace

void Keys::attach(wl_keyboard* keyboard) {
  keyboard_ = keyboard;
  if (!context_) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context_) xkb_context_set_log_fn(context_, &quiet);
  }
  wl_keyboard_add_listener(keyboard_, &LISTENER, this);
}

// The keymap stays until the next keyboard brings its own.
void Keys::detach() {
  left();
  if (wl_keyboard_get_version(keyboard_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(keyboard_);
  } else {
    wl_keyboard_destroy(keyboard_);  // (a seat before version 3 cannot be told)
  }
  keyboard_ = nullptr;
}

void Keys::keymap(std::uint32_t format, int fd, std::uint32_t size) {
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !context_) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(
      context_, static_cast<const char*>(text), strnlen(static_cast<const char*>(text), size),
      XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  xkb_state* state = keymap ? xkb_state_new(keymap) : nullptr;
  if (!state) {
    // Without a keymap the physical keys still work; only typed text is lost.
    if (keymap) xkb_keymap_unref(keymap);
    return;
  }
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
}

void Keys::load_compose() {
  if (compose_tried_ || !context_) return;
  compose_tried_ = true;
  compose_table_ =
      xkb_compose_table_new_from_locale(context_, compose_locale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (compose_table_) compose_ = xkb_compose_state_new(compose_table_, XKB_COMPOSE_STATE_NO_FLAGS);
}

// The keys held as we get the focus were pressed for another window; the
// focus rule lets go of them.
void Keys::entered() { input_.focus(true); }

void Keys::left() {
  repeating_ = 0;
  if (compose_) xkb_compose_state_reset(compose_);
  input_.focus(false);
}

void Keys::key(std::uint32_t code, bool down) {
  if (down) {
    pressed(code);
  } else {
    released(code);
  }
}

void Keys::pressed(std::uint32_t code) {
  load_compose();  // already, unless a key comes before the display's later()
  down(code, false);
  if (keymap_ && rate_ > 0 && xkb_keymap_key_repeats(keymap_, code + XKB_OFFSET)) {
    repeating_ = code;
    next_repeat_ms_ = now_ms() + delay_ms_;
  }
}

void Keys::released(std::uint32_t code) {
  if (code == repeating_) repeating_ = 0;
  input_.key_up(usage_of_key(static_cast<int>(code)));
}

// The key going down, or repeating by our own timer.
void Keys::down(std::uint32_t code, bool repeat) {
  desktop::WindowInput::Key key;
  key.usage = usage_of_key(static_cast<int>(code));
  key.repeat = repeat;
  if (state_) {
    key.modifiers.ctrl =
        xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
    key.modifiers.alt = alt_held();
    key.modifiers.num_lock = xkb_state_led_name_is_active(state_, XKB_LED_NAME_NUM) > 0;
  }
  // Alt+Enter types nothing: the Compose sequence under way is not fed it.
  if (!core::asks_full_screen(key.usage, key.modifiers)) {
    key.queues =
        queued_keys(key.usage, key.modifiers, typed(code + XKB_OFFSET, key.modifiers.ctrl, repeat));
  }
  if (input_.key_down(key) && full_screen_) full_screen_();
}

// What the layout types for the key, a Compose sequence taken into account:
// it swallows the keys it is made of and types its result at the last one.
// A repeat is the key itself again.
std::string Keys::typed(std::uint32_t keycode, bool ctrl, bool repeat) const {
  if (!state_) return "";
  const xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, keycode);
  char text[64] = "";
  if (compose_ && !repeat && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
    switch (xkb_compose_state_get_status(compose_)) {
      case XKB_COMPOSE_COMPOSING:
        return "";
      case XKB_COMPOSE_COMPOSED: {
        xkb_compose_state_get_utf8(compose_, text, sizeof text);
        const xkb_keysym_t composed = xkb_compose_state_get_one_sym(compose_);
        xkb_compose_state_reset(compose_);
        return typed_keys(composed, ctrl, text);
      }
      case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(compose_);
        return "";
      case XKB_COMPOSE_NOTHING:
        break;
    }
  }
  xkb_state_key_get_utf8(state_, keycode, text, sizeof text);
  return typed_keys(sym, ctrl, text);
}

void Keys::modifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                     std::uint32_t group) {
  if (state_) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

void Keys::repeat_info(std::int32_t rate, std::int32_t delay) {
  rate_ = rate;
  delay_ms_ = delay;
  if (rate_ <= 0) repeating_ = 0;
}

int Keys::timeout_ms() const {
  if (repeating_ == 0) return -1;
  const std::int64_t left = next_repeat_ms_ - now_ms();
  return left > 0 ? static_cast<int>(left) : 0;
}

void Keys::tick() {
  if (repeating_ == 0) return;
  const std::int64_t now = now_ms();
  if (now < next_repeat_ms_) return;
  // One key a repeat, however late we are (a stopped process queues one,
  // not a backlog).
  down(repeating_, true);
  next_repeat_ms_ = now + 1000 / rate_;
}

bool Keys::alt_held() const {
  return state_ &&
         xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
}

Keys::~Keys() {
  if (compose_) xkb_compose_state_unref(compose_);
  if (compose_table_) xkb_compose_table_unref(compose_table_);
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (context_) xkb_context_unref(context_);
  if (keyboard_) wl_keyboard_destroy(keyboard_);
}

}  // namespace screen::native::wayland
