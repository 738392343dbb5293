// The seat's pointer over our surface: hidden there once the game asks, and
// its left button the one button (Space held while it is down, one space
// typed per press). Over our own title bar, at the top of the surface, the
// bar has it.
#pragma once

#include <cstdint>

struct wl_pointer;
struct wl_surface;

namespace screen::desktop {
class WindowInput;
}

namespace screen::native::wayland {

class TitleBar;

class Pointer {
 public:
  Pointer(wl_surface* surface, desktop::WindowInput& input) : surface_(surface), input_(input) {}
  ~Pointer();
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;

  // Starts listening to the seat's pointer; detach() lets go of it (the
  // seat has none any more) and of the button's Space.
  void attach(wl_pointer* pointer);
  void detach();
  bool attached() const { return pointer_ != nullptr; }
  void hide();
  // Our title bar at the top of the surface, nullptr while there is none;
  // `scale` device pixels a unit, for its arrow.
  // The bar (nullptr for none) and the output's scale for its arrow. A bar
  // gone from under a pointer that has not moved (full screen) takes its
  // arrow with it.
  void set_bar(TitleBar* bar, int scale);

  // The pointer's events (the listener's).
  void entered(std::uint32_t serial, wl_surface* surface);
  void left(wl_surface* surface);
  void moved(double x, double y);
  void button(std::uint32_t serial, std::uint32_t button, bool down);

 private:
  // Where the pointer is over our surface: the bar or the picture.
  void zone(bool bar);

  wl_surface* surface_;
  desktop::WindowInput& input_;
  wl_pointer* pointer_ = nullptr;
  bool hidden_ = false;
  bool over_ = false;  // over our surface
  TitleBar* bar_ = nullptr;
  int scale_ = 1;
  bool over_bar_ = false;        // over the bar, not the picture
  bool pressed_on_bar_ = false;  // the left button went down there
  double x_ = 0;
  double y_ = 0;
  std::uint32_t enter_serial_ = 0;
};

}  // namespace screen::native::wayland
