// The pointer's events on our surface into core::keyboard().
#include "linux/wayland/pointer.h"

#include <wayland-client.h>

#include <mutex>
#include <string>

#include "core/core.h"

namespace screen::native::wayland {
namespace {

constexpr std::uint32_t BTN_LEFT = 0x110;  // linux/input-event-codes.h
constexpr int SPACE = 57;
constexpr core::Source MOUSE = core::pointer(0);

void on_enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t,
              wl_fixed_t) {
  static_cast<Pointer*>(data)->entered(serial, surface);
}
void on_leave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
  static_cast<Pointer*>(data)->left(surface);
}
void on_motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void on_button(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
               std::uint32_t state) {
  static_cast<Pointer*>(data)->button(button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void on_axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void on_frame(void*, wl_pointer*) {}
void on_axis_source(void*, wl_pointer*, std::uint32_t) {}
void on_axis_stop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void on_axis_discrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

const wl_pointer_listener LISTENER = {&on_enter,         &on_leave, &on_motion,      &on_button,
                                      &on_axis,          &on_frame, &on_axis_source, &on_axis_stop,
                                      &on_axis_discrete, nullptr};

}  // namespace

void Pointer::attach(wl_pointer* pointer) {
  pointer_ = pointer;
  wl_pointer_add_listener(pointer_, &LISTENER, this);
}

void Pointer::hide() {
  hidden_ = true;
  if (over_) wl_pointer_set_cursor(pointer_, enter_serial_, nullptr, 0, 0);
}

void Pointer::entered(std::uint32_t serial, wl_surface* surface) {
  over_ = surface == surface_;
  if (!over_) return;
  enter_serial_ = serial;
  if (hidden_) wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
}

void Pointer::left(wl_surface* surface) {
  if (surface == surface_) over_ = false;
}

void Pointer::button(std::uint32_t button, bool down) {
  if (button != BTN_LEFT) return;
  // A press starts on our picture; its release counts wherever it ends (the
  // compositor sends it to us, as the press was ours).
  if (down && !over_) return;
  hold(down);
}

// The button holds Space under the hold rule, beside the keyboard's own
// Space: one space typed a press; the focus going lets go of it (the focus
// rule), and its release then changes nothing.
void Pointer::hold(bool down) {
  std::lock_guard<std::mutex> guard(core::lock());
  if (!down) {
    core::keyboard().release(SPACE, MOUSE);
  } else if (core::keyboard().press(SPACE, MOUSE)) {
    core::keyboard().push(" ");
  }
}

Pointer::~Pointer() {
  if (pointer_) wl_pointer_destroy(pointer_);
}

}  // namespace screen::native::wayland
