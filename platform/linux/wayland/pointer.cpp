// The pointer's events on our surface into core::keyboard().
#include "linux/wayland/pointer.h"

#include <wayland-client.h>

#include "desktop/window_input.h"
#include "linux/wayland/title_bar.h"

namespace screen::native::wayland {
namespace {

constexpr std::uint32_t BTN_LEFT = 0x110;  // linux/input-event-codes.h

void on_enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
              wl_fixed_t y) {
  static_cast<Pointer*>(data)->entered(serial, surface);
  static_cast<Pointer*>(data)->moved(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void on_leave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
  static_cast<Pointer*>(data)->left(surface);
}
void on_motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  static_cast<Pointer*>(data)->moved(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void on_button(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
               std::uint32_t state) {
  static_cast<Pointer*>(data)->button(serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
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

void Pointer::detach() {
  input_.button(false);
  if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(pointer_);
  } else {
    wl_pointer_destroy(pointer_);  // (a seat before version 3 cannot be told)
  }
  pointer_ = nullptr;
  over_ = over_bar_ = pressed_on_bar_ = false;
}

void Pointer::hide() {
  hidden_ = true;
  if (over_ && !over_bar_) wl_pointer_set_cursor(pointer_, enter_serial_, nullptr, 0, 0);
}

void Pointer::entered(std::uint32_t serial, wl_surface* surface) {
  over_ = surface == surface_;
  if (!over_) return;
  enter_serial_ = serial;
  over_bar_ = false;
  if (hidden_) wl_pointer_set_cursor(pointer_, serial, nullptr, 0, 0);
}

void Pointer::left(wl_surface* surface) {
  if (surface == surface_) over_ = false;
}

void Pointer::set_bar(TitleBar* bar, int scale) {
  bar_ = bar;
  scale_ = scale;
  if (over_ && pointer_) zone(bar_ != nullptr && y_ < TitleBar::BAR_HEIGHT);
}

void Pointer::moved(double x, double y) {
  x_ = x;
  y_ = y;
  if (over_) zone(bar_ != nullptr && y < TitleBar::BAR_HEIGHT);
}

// Crossing between the bar and the picture: the arrow over the bar, none
// over the picture once the game asked for that. The cursor may change on
// the serial of the pointer's entering for as long as it stays over us.
void Pointer::zone(bool bar) {
  if (bar == over_bar_) return;
  over_bar_ = bar;
  if (bar) {
    bar_->entered(pointer_, enter_serial_, scale_);
  } else if (hidden_) {
    wl_pointer_set_cursor(pointer_, enter_serial_, nullptr, 0, 0);
  }
}

void Pointer::button(std::uint32_t serial, std::uint32_t button, bool down) {
  // The bar's presses, and the left button's release after a press there,
  // are the bar's. (A drag that moved the window may never bring that
  // release: the next press decides afresh.)
  const bool on_bar = bar_ != nullptr && over_ && over_bar_;
  bool bars = on_bar;
  if (button == BTN_LEFT) {
    bars = (down ? on_bar : pressed_on_bar_) && bar_ != nullptr;
    pressed_on_bar_ = down && on_bar;
  }
  if (bars) {
    bar_->button(serial, button, down, x_, y_);
    return;
  }
  if (button != BTN_LEFT) return;
  // A press starts on our picture; its release counts wherever it ends (the
  // compositor sends it to us, as the press was ours).
  if (down && !over_) return;
  input_.button(down);
}

Pointer::~Pointer() {
  if (pointer_) wl_pointer_destroy(pointer_);
}

}  // namespace screen::native::wayland
