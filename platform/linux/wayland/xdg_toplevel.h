// The window's role on the desktop: an xdg-shell toplevel with its title, app
// id and fixed size, decorated by the compositor (xdg-decoration) where it
// offers that, else by our own title bar. Either way it tells the window the
// same two things: a new state to take on, and a close request.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct wl_array;
struct wl_seat;
struct wl_surface;
struct xdg_surface;
struct xdg_surface_listener;
struct xdg_toplevel;
struct xdg_toplevel_listener;
struct zxdg_toplevel_decoration_v1;
struct zxdg_toplevel_decoration_v1_listener;

namespace screen::native::wayland {

class Globals;

struct Names {
  std::string title;
  std::string app_id;  // "" for none
};

class XdgToplevel {
 public:
  struct Size {
    int width = 0;
    int height = 0;
  };
  // What the compositor asks for. width and height are the surface's size in
  // its own units, 0 where the size is ours to choose.
  struct State {
    bool full_screen = false;
    bool maximised = false;
    bool tiled = false;    // a tiling layout's (tiled_* on any edge)
    bool active = false;   // the window has the focus
    bool own_bar = false;  // the title bar is ours to draw (the compositor draws none)
    int width = 0;
    int height = 0;
    Size bounds;  // the room it would give the window in its units, 0 x 0 if untold
  };
  // What it tells the window: a state, once acknowledged (the window takes
  // its size from it, and the picture at that size may go up); a close
  // request.
  struct Events {
    std::function<void(const State&)> configured;
    std::function<void()> close_asked;
  };

  // The toplevel of `surface`, its fixed size taking in our title bar where
  // we draw one.
  XdgToplevel(const Globals& globals, wl_surface* surface, const Names& names, Events events);
  ~XdgToplevel();
  XdgToplevel(const XdgToplevel&) = delete;
  XdgToplevel& operator=(const XdgToplevel&) = delete;

  // Maps the window; its first configure comes through the event queue.
  void map();
  void set_full_screen(bool on);
  // The window's fixed size in surface units, the picture's part (our title
  // bar comes on top of it): 640 x 480 until told otherwise.
  void set_size(int width, int height);
  void unset_maximised();
  // What our own title bar asks for: the compositor's move (a drag from a
  // button press), its window menu at (x, y), minimise and maximise.
  void move(std::uint32_t serial);
  void window_menu(std::uint32_t serial, int x, int y);
  void minimise();
  void maximise();

 private:
  void fix_size();

  static void on_toplevel_configure(void* data, xdg_toplevel* toplevel, std::int32_t width,
                                    std::int32_t height, wl_array* states);
  static void on_close(void* data, xdg_toplevel* toplevel);
  static void on_surface_configure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void on_decoration_configure(void* data, zxdg_toplevel_decoration_v1* decoration,
                                      std::uint32_t mode);
  static void on_bounds(void* data, xdg_toplevel* toplevel, std::int32_t width,
                        std::int32_t height);
  static void on_capabilities(void* data, xdg_toplevel* toplevel, wl_array* capabilities);
  static const xdg_toplevel_listener TOPLEVEL;
  static const xdg_surface_listener SURFACE;
  static const zxdg_toplevel_decoration_v1_listener DECORATION;

  wl_seat* seat_;
  wl_surface* surface_;
  Events events_;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  bool own_bar_ = false;
  bool limits_lifted_ = false;     // for full screen
  bool full_screen_seen_ = false;  // and full screen has come since
  int width_;                      // the picture's part of the fixed size
  int height_;
  State pending_;
  Size bounds_;
};

}  // namespace screen::native::wayland
