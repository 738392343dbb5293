// The window's own title bar, for a compositor that draws none: a strip in
// the game's font and palette at the top of the window's surface, above the
// picture, with the caption on the left and the minimise, maximise and close
// boxes on the right. Dragging it moves the window, a right click opens the
// compositor's window menu; full screen has none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "linux/wayland/xdg_toplevel.h"

struct wl_buffer;
struct wl_pointer;
struct wl_surface;

namespace screen::native::wayland {

class Globals;

class TitleBar {
 public:
  // The bar's height above the picture, in the surface's units.
  static constexpr int BAR_HEIGHT = 24;
  // Each box's width; the boxes stand at the bar's right end, close last.
  static constexpr int BOX_WIDTH = 32;

  // The boxes and drags act through the toplevel; the close box asks what
  // the compositor's close request asks (`close_asked`).
  TitleBar(const Globals& globals, std::string caption, XdgToplevel& toplevel,
           std::function<void()> close_asked);
  ~TitleBar();
  TitleBar(const TitleBar&) = delete;
  TitleBar& operator=(const TitleBar&) = delete;

  // Paints the bar into the top `height` rows of a buffer `width` device
  // pixels wide (the surface's WIDTH units), in whole blocks of device pixels.
  void paint(std::uint32_t* pixels, int width, int height, bool active) const;

  // The pointer over the bar, in the surface's units (the Pointer's events).
  void entered(wl_pointer* pointer, std::uint32_t serial, int scale);
  void button(std::uint32_t serial, std::uint32_t button, bool down, double x, double y);

 private:
  enum class Box { NONE, MINIMISE, MAXIMISE, CLOSE };
  static Box box_at(double x, double y);

  const Globals& globals_;
  std::string caption_;
  XdgToplevel& toplevel_;
  std::function<void()> close_asked_;
  Box pressed_ = Box::NONE;

  // The arrow's buffer at `scale` device pixels a unit.
  void load_arrow(int scale);

  wl_buffer* cursor_buffer_ = nullptr;
  int cursor_scale_ = 0;         // the window's scale it was made for
  int cursor_buffer_scale_ = 1;  // its buffer scale
  int cursor_hot_x_ = 0;         // the hot spot, in surface units
  int cursor_hot_y_ = 0;
  wl_surface* cursor_surface_ = nullptr;
};

}  // namespace screen::native::wayland
