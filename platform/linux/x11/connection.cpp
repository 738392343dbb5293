// Connecting to the X server quietly, and the atoms in one round trip.
#include "linux/x11/connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace screen::native::x11 {
namespace {

// Connects with standard error on /dev/null: nothing else writes there
// meanwhile (the game thread waits for the screen to open).
xcb_connection_t* connect_quietly(int& screen) {
  // A duplicate keeps the real standard error reachable while descriptor 2 points elsewhere. If
  // either descriptor can't be had, both dup2 calls are skipped by the same test and the
  // connection is made with messages showing.
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  if (saved >= 0 && null >= 0) dup2(saved, STDERR_FILENO);
  if (null >= 0) close(null);
  if (saved >= 0) close(saved);
  return connection;
}

}  // namespace

Connection::~Connection() { xcb_disconnect(connection_); }

std::unique_ptr<Connection> Connection::open() {
  const char* display = std::getenv("DISPLAY");
  // xcb_connect(nullptr) reads the same variable, so without a display name this gives up before
  // trying.
  if (display == nullptr || *display == '\0') return nullptr;
  int screen = 0;
  xcb_connection_t* connection = connect_quietly(screen);
  // xcb_connect reports failure through the connection's error state, not by returning null.
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);  // frees one that failed too
    return nullptr;
  }
  // From here the object owns the connection: a failed find_screen() disconnects through the
  // destructor.
  std::unique_ptr<Connection> opened(new Connection(connection));
  if (!opened->find_screen(screen)) return nullptr;
  opened->intern_atoms();
  return opened;
}

// Roots are counted from 0 in the order of the server's setup data. DISPLAY ":0.1" gives number 1,
// so the loop passes the first root and keeps the second. A number past the last root returns
// false and leaves screen_ alone.
bool Connection::find_screen(int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
    if (i == number) {
      screen_ = it.data;
      return true;
    }
  }
  return false;
}

void Connection::intern_atoms() {
  struct Name {
    xcb_atom_t Atoms::*atom;
    const char* name;
  };
  static const Name NAMES[] = {
      {&Atoms::wm_protocols, "WM_PROTOCOLS"},
      {&Atoms::wm_delete_window, "WM_DELETE_WINDOW"},
      {&Atoms::wm_state, "WM_STATE"},
      {&Atoms::wm_change_state, "WM_CHANGE_STATE"},
      {&Atoms::net_wm_ping, "_NET_WM_PING"},
      {&Atoms::net_wm_name, "_NET_WM_NAME"},
      {&Atoms::net_wm_pid, "_NET_WM_PID"},
      {&Atoms::net_wm_icon, "_NET_WM_ICON"},
      {&Atoms::utf8_string, "UTF8_STRING"},
      {&Atoms::compound_text, "COMPOUND_TEXT"},
      {&Atoms::net_wm_state, "_NET_WM_STATE"},
      {&Atoms::net_wm_state_fullscreen, "_NET_WM_STATE_FULLSCREEN"},
      {&Atoms::net_wm_state_maximized_vert, "_NET_WM_STATE_MAXIMIZED_VERT"},
      {&Atoms::net_wm_state_maximized_horz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
      {&Atoms::net_wm_state_hidden, "_NET_WM_STATE_HIDDEN"},
      {&Atoms::net_wm_bypass_compositor, "_NET_WM_BYPASS_COMPOSITOR"},
      {&Atoms::net_active_window, "_NET_ACTIVE_WINDOW"},
      {&Atoms::net_supporting_wm_check, "_NET_SUPPORTING_WM_CHECK"},
      {&Atoms::motif_wm_hints, "_MOTIF_WM_HINTS"},
      {&Atoms::net_wm_window_type, "_NET_WM_WINDOW_TYPE"},
      {&Atoms::net_wm_window_type_normal, "_NET_WM_WINDOW_TYPE_NORMAL"},
      {&Atoms::xdnd_position, "XdndPosition"},
      {&Atoms::xdnd_status, "XdndStatus"},
      {&Atoms::xdnd_drop, "XdndDrop"},
      {&Atoms::xdnd_finished, "XdndFinished"},
  };
  xcb_intern_atom_cookie_t cookies[std::size(NAMES)];
  // Every request goes out before the first reply is awaited; asking and waiting name by name
  // would cost a round trip each.
  for (std::size_t i = 0; i < std::size(NAMES); ++i) {
    // The 0 (only_if_exists) has the server create an atom nobody has used yet, instead of
    // answering none.
    cookies[i] = xcb_intern_atom(
        connection_, 0, static_cast<std::uint16_t>(std::strlen(NAMES[i].name)), NAMES[i].name);
  }
  for (std::size_t i = 0; i < std::size(NAMES); ++i) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookies[i], nullptr);
    // A failed request leaves XCB_ATOM_NONE in its field, and the others are still filled.
    atoms_.*NAMES[i].atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
  }
}

// Needs screen_ and the atoms, so it comes after open()'s steps. One 32-bit unit is asked for, so
// a window id gives 4 bytes; a missing property or one of another type gives 0, and an error no
// reply, all false.
bool Connection::managed() const {
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      connection_, 0, screen_->root, atoms_.net_supporting_wm_check, XCB_ATOM_WINDOW, 0, 1);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection_, cookie, nullptr);
  const bool found = reply != nullptr && xcb_get_property_value_length(reply) >= 4;
  std::free(reply);
  return found;
}

}  // namespace screen::native::x11
