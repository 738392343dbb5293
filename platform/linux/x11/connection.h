// The X server's connection as the X11 display holds it: the screen DISPLAY
// names, the atoms it speaks in, and which extensions the server has.
#pragma once

#include <xcb/xcb.h>

#include <memory>

namespace screen::native::x11 {

// Every atom the display uses, interned in one round trip.
struct Atoms {
  xcb_atom_t wm_protocols, wm_delete_window, wm_state, wm_change_state;
  xcb_atom_t net_wm_ping, net_wm_name, net_wm_pid, net_wm_icon, utf8_string, compound_text;
  xcb_atom_t net_wm_state, net_wm_state_fullscreen, net_wm_state_maximized_vert,
      net_wm_state_maximized_horz, net_wm_state_hidden;
  xcb_atom_t net_wm_bypass_compositor, net_active_window, net_supporting_wm_check;
  xcb_atom_t motif_wm_hints, net_wm_window_type, net_wm_window_type_normal;
  xcb_atom_t xdnd_position, xdnd_status, xdnd_drop, xdnd_finished;
};

class Connection {
 public:
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The server DISPLAY names, or nullptr when none takes us. Nothing is
  // written on standard error on the way (XCB reports a refusing server's
  // reason there).
  static std::unique_ptr<Connection> open();

  xcb_connection_t* get() const { return connection_; }
  const xcb_screen_t& screen() const { return *screen_; }
  const Atoms& atoms() const { return atoms_; }
  // Whether the connection still stands.
  bool alive() const { return xcb_connection_has_error(connection_) == 0; }
  // The window a running window manager names itself by, 0 for none:
  // EWMH's test, the root's _NET_SUPPORTING_WM_CHECK naming a window whose
  // own property names itself. A manager that crashed leaves the root's
  // property behind, naming a window that is gone.
  xcb_window_t manager_check() const;

 private:
  explicit Connection(xcb_connection_t* connection) : connection_(connection) {}
  bool find_screen(int number);
  void intern_atoms();

  xcb_connection_t* connection_;
  const xcb_screen_t* screen_ = nullptr;
  Atoms atoms_{};
};

}  // namespace screen::native::x11
