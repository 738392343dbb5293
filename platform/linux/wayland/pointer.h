// The seat's pointer over our surface: hidden there once the game asks, and
// its left button the one button (Space held while it is down, one space
// typed per press). The decorations' own surfaces are left to the
// decorations.
#pragma once

#include <cstdint>

struct wl_pointer;
struct wl_surface;

namespace screen::native::wayland {

class Pointer {
 public:
  explicit Pointer(wl_surface* surface) : surface_(surface) {}
  ~Pointer();
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;

  void attach(wl_pointer* pointer);
  void hide();

  // The pointer's events (the listener's).
  void entered(std::uint32_t serial, wl_surface* surface);
  void left(wl_surface* surface);
  void button(std::uint32_t button, bool down);

 private:
  void hold(bool down);

  wl_surface* surface_;
  wl_pointer* pointer_ = nullptr;
  bool hidden_ = false;
  bool over_ = false;  // over our surface (not the decorations)
  std::uint32_t enter_serial_ = 0;
};

}  // namespace screen::native::wayland
