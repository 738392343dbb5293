// The window's role on the desktop: an xdg-shell toplevel with its title, app
// id and fixed size, decorated by the compositor (xdg-decoration) where it
// offers that, else by our own title bar. Either way the window hears the
// same two things: a new state to take on, and a close request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct wl_surface;

namespace screen::native::wayland {

class Globals;

class Toplevel {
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

  class Window {
   public:
    // The compositor asks for this state (the window takes its size from it).
    virtual void configured(const State& state) = 0;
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
  // The window's fixed size in surface units, the picture's part (our title
  // bar comes on top of it): 640 x 480 until told otherwise.
  virtual void set_size(int width, int height) = 0;
  virtual void unset_maximised() = 0;
  // What our own title bar asks for: the compositor's move (a drag from a
  // button press), its window menu at (x, y), minimise and maximise.
  virtual void move(std::uint32_t serial) = 0;
  virtual void window_menu(std::uint32_t serial, int x, int y) = 0;
  virtual void minimise() = 0;
  virtual void maximise() = 0;
};

struct Names {
  std::string title;
  std::string app_id;  // "" for none
};

// The toplevel, its fixed size taking in our title bar where we draw one.
std::unique_ptr<Toplevel> make_toplevel(const Globals& globals, wl_surface* surface,
                                        const Names& names, Toplevel::Window& window);

}  // namespace screen::native::wayland
