// Keys from X keycodes, characters from the layout xkbcommon reads from the
// server.
#include "linux/x11/keyboard.h"

// xkb.h names a field with a C++ keyword; clang warns of any macro that
// hides a keyword, and here hiding it is the point.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
// Turns X keycodes into key usages and typed text. It keeps two states: down_, the held keys by
// keycode, and an xkbcommon state that follows the server's layout and modifiers. start() sets up
// XKB, selects its events and loads the keymap; handle_xkb() then keeps that state current, and
// press() reads both. Without a keymap, usages and repeats still work but nothing is typed.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>

#include "linux/keys.h"
#include "linux/typed_keys.h"

namespace screen::native::x11 {
namespace {

// What a layout or modifier change tells us.
constexpr std::uint16_t EVENTS = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
constexpr std::uint16_t MAP_PARTS =
    XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
    XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
    XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
// The six parts that xkb_state_update_mask() takes in handle_xkb(); a part not selected here could
// change without an event.
constexpr std::uint16_t STATE_PARTS =
    XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
    XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
    XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

// XKB events share one event code; which one it is comes next.
struct XkbAny {
  // Laid over the raw event, so the fields must keep the wire's order and sizes: device_id sits at
  // byte 8.
  std::uint8_t response_type;
  std::uint8_t xkb_type;
  std::uint16_t sequence;
  xcb_timestamp_t time;
  std::uint8_t device_id;
};

}  // namespace

Keyboard::~Keyboard() {
  // The unref calls accept null, so a Keyboard that never started, or only partly, can be
  // destroyed too.
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

bool Keyboard::start(xcb_connection_t* connection) {
  connection_ = connection;
  std::uint8_t first_error = 0;
  if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                  XKB_X11_MIN_MINOR_XKB_VERSION,
                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
                                  &event_base_, &first_error) == 0) {
    // Zero is how XDisplay::handle() knows that no event is XKB's.
    event_base_ = 0;
    return false;
  }
  device_ = xkb_x11_get_core_keyboard_device_id(connection);
  const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  std::free(xcb_xkb_per_client_flags_reply(
      connection,
      xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr));
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.affectState = STATE_PARTS;
  details.stateDetails = STATE_PARTS;
  // Selected before the keymap is read, so a layout change in between still arrives as an event.
  xcb_xkb_select_events_aux(connection, static_cast<xcb_xkb_device_spec_t>(device_), EVENTS, 0, 0,
                            MAP_PARTS, MAP_PARTS, &details);
  // The keymap comes from the server, so neither include paths nor layout names from the
  // environment are needed.
  context_ = xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                            XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  return context_ != nullptr && load_keymap();
}

bool Keyboard::load_keymap() {
  if (device_ < 0) return false;
  xkb_keymap* keymap =
      xkb_x11_keymap_new_from_device(context_, connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) return false;
  // Starts from the device's present state, so a modifier held or locked during a reload still
  // counts.
  xkb_state* state = xkb_x11_state_new_from_device(keymap, connection_, device_);
  if (state == nullptr) {
    xkb_keymap_unref(keymap);
    return false;
  }
  // The old pair is let go only once both new ones exist: a failed reload keeps the previous
  // layout working.
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
  return true;
}

void Keyboard::handle_xkb(const xcb_generic_event_t& event) {
  const auto& any = reinterpret_cast<const XkbAny&>(event);
  if (any.device_id != device_) return;
  switch (any.xkb_type) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
      load_keymap();
      break;
    case XCB_XKB_STATE_NOTIFY: {
      if (state_ == nullptr) break;
      const auto& s = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
      // The server's masks are taken as they are, which is why press() and release() feed no keys
      // into the state.
      xkb_state_update_mask(state_, s.baseMods, s.latchedMods, s.lockedMods,
                            static_cast<xkb_layout_index_t>(s.baseGroup),
                            static_cast<xkb_layout_index_t>(s.latchedGroup), s.lockedGroup);
      break;
    }
    default:
      break;
  }
}

Keyboard::Press Keyboard::press(std::uint8_t keycode) {
  Press press;
  press.usage = usage_of_key(evdev_of_x_keycode(keycode));
  // Read before it is set: the first press gives false, and another without a release between
  // gives true.
  press.repeat = down_[keycode];
  down_[keycode] = true;
  if (state_ == nullptr) return press;
  const auto active = [this](const char* name) {
    // The call gives 1 for active, 0 for not, and a negative value for a name the keymap lacks,
    // which counts as not active.
    return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  press.modifiers.ctrl = active(XKB_MOD_NAME_CTRL);
  press.modifiers.alt = active(XKB_MOD_NAME_ALT);
  press.modifiers.num_lock = active(XKB_MOD_NAME_NUM);
  char text[16] = {};
  xkb_state_key_get_utf8(state_, keycode, text, sizeof text);
  press.typed = typed_keys(xkb_state_key_get_one_sym(state_, keycode), press.modifiers.ctrl, text);
  return press;
}

void Keyboard::resync() {
  xcb_query_keymap_reply_t* keys =
      xcb_query_keymap_reply(connection_, xcb_query_keymap(connection_), nullptr);
  if (keys == nullptr) return;
  for (std::size_t keycode = 0; keycode < down_.size(); ++keycode) {
    // One bit a keycode, 32 bytes for all 256: keycode 38 is bit 6 of byte 4.
    down_[keycode] = (keys->keys[keycode / 8] >> (keycode % 8) & 1) != 0;
  }
  std::free(keys);
}

int Keyboard::release(std::uint8_t keycode) {
  // Cleared so that the next press of this key is no repeat.
  down_[keycode] = false;
  return usage_of_key(evdev_of_x_keycode(keycode));
}

bool Keyboard::alt_held() const {
  // Asks the layout's modifier state, not down_, so whichever key acts as Alt counts; without a
  // keymap the answer is false.
  return state_ != nullptr &&
         xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
}

}  // namespace screen::native::x11
