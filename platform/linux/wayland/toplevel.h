// The window's role on the desktop: an xdg-shell toplevel with its title, app
// id and fixed size, decorated by the compositor (xdg-decoration) where it
// offers that, else by libdecor. Either way the window hears the same two
// things: a new state to take on, and a close request.
#pragma once

#include <memory>
#include <string>

struct wl_display;
struct wl_surface;

namespace screen::native::wayland {

class Globals;

class Toplevel {
 public:
  // What the compositor asks for. width and height are the surface's size in
  // its own units, 0 where the size is ours to choose.
  struct State {
    bool full_screen = false;
    bool maximised = false;
    int width = 0;
    int height = 0;
  };
  struct Size {
    int width = 0;
    int height = 0;
  };

  class Window {
   public:
    // The surface's size for this state, in the compositor's units.
    virtual Size configured(const State& state) = 0;
    // The state is acknowledged: the picture at the new size may go up.
    virtual void settled() = 0;
    virtual void close_asked() = 0;

   protected:
    ~Window() = default;
  };

  virtual ~Toplevel() = default;
  // Maps the window; its first configure comes through the event queue.
  virtual void map() = 0;
  virtual void set_full_screen(bool on) = 0;
  virtual void unset_maximised() = 0;
  // Whether something went wrong that leaves no window (libdecor's error).
  virtual bool failed() const { return false; }
};

struct Names {
  std::string title;
  std::string app_id;  // "" for none
};

// The toplevel decorated by the compositor: needs its xdg-decoration manager
// (or no title bar at all, when nothing else can draw one).
std::unique_ptr<Toplevel> make_xdg_toplevel(const Globals& globals, wl_surface* surface,
                                            const Names& names, Toplevel::Window& window);
// The toplevel libdecor decorates; nullptr when libdecor cannot start.
std::unique_ptr<Toplevel> make_libdecor_toplevel(wl_display* display, wl_surface* surface,
                                                 const Names& names, Toplevel::Window& window);

}  // namespace screen::native::wayland
