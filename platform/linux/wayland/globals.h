// What the compositor offers us, bound once at connection: the globals the
// display needs (compositor, shm, seat, xdg_wm_base) and those it uses where
// they are there (decorations, viewporter, fractional scale, idle inhibit),
// and the outputs with their scales.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct xdg_wm_base;
struct zwp_idle_inhibit_manager_v1;
struct zxdg_decoration_manager_v1;

namespace screen::native::wayland {

struct Output {
  wl_output* output = nullptr;
  std::uint32_t name = 0;
  int scale = 1;
  int width = 0;  // the current mode in device pixels, 0 until told
  int height = 0;
};

class Globals {
 public:
  // Lists and binds what the compositor offers (one round trip for the
  // globals, one for what they tell at once: output scales, the seat's
  // capabilities). False when the connection fails meanwhile or the
  // compositor has not answered both by `deadline`.
  bool bind(wl_display* display, std::chrono::steady_clock::time_point deadline);
  ~Globals();
  Globals() = default;
  Globals(const Globals&) = delete;
  Globals& operator=(const Globals&) = delete;

  // Whether everything the display cannot do without is there.
  bool complete() const;
  // The scale of this output, 0 when it is not one of the compositor's.
  int scale_of(const wl_output* output) const;
  // This output, nullptr when it is not one of the compositor's.
  const Output* find(const wl_output* output) const;
  // The largest scale of any output (for the first picture, before the
  // surface has entered one).
  int largest_scale() const;

  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  xdg_wm_base* wm_base = nullptr;
  zxdg_decoration_manager_v1* decorations = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractional_scale = nullptr;
  zwp_idle_inhibit_manager_v1* idle_inhibit = nullptr;
  std::vector<Output> outputs;
  bool xrgb8888 = false;                // wl_shm offers it (every compositor must; checked anyway)
  std::uint32_t seat_capabilities = 0;  // WL_SEAT_CAPABILITY_*, as last told
  // Called when the seat's capabilities change once bound (a keyboard or
  // pointer plugged in, or the last one gone).
  std::function<void()> seat_changed;

  // Registry events (the listener's).
  void added(std::uint32_t name, const char* interface, std::uint32_t version);
  void removed(std::uint32_t name);
};

}  // namespace screen::native::wayland
