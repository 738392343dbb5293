// Connecting to the X server quietly and within a deadline, and the atoms
// in one round trip.
#include "linux/x11/connection.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

#include "linux/display.h"
#include "linux/x11/server_socket.h"

namespace screen::native::x11 {
namespace {

// xcb waits without limit for the server's answer to the setup it sends, and
// a server that took the connection and stays silent (a stopped or frozen
// one) would hold the program for good. The socket is ours (server_socket.h),
// and this shuts down a copy of its descriptor once `deadline` has passed
// without an answer: xcb reads that as the server hanging up. The copy is
// the watchdog's own, so xcb closing its descriptor meanwhile changes
// nothing here.
class Watchdog {
 public:
  Watchdog(int descriptor, std::chrono::steady_clock::time_point deadline)
      : descriptor_(fcntl(descriptor, F_DUPFD_CLOEXEC, 0)), deadline_(deadline) {
    // Where no thread can be had (a tight limit on processes or memory) the
    // wait goes unbounded, as xcb's own does, rather than the start failing.
    try {
      thread_ = std::thread([this] { watch(); });
    } catch (const std::system_error&) {
    }
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      answered_ = true;
    }
    woken_.notify_one();
    if (thread_.joinable()) thread_.join();
    if (descriptor_ >= 0) close(descriptor_);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  void watch() {
    std::unique_lock<std::mutex> held(mutex_);
    if (woken_.wait_until(held, deadline_, [this] { return answered_; })) return;
    if (descriptor_ >= 0) shutdown(descriptor_, SHUT_RDWR);
  }

  const int descriptor_;
  const std::chrono::steady_clock::time_point deadline_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool answered_ = false;
  std::thread thread_;
};

// Connects to the server `display` names within ANSWER_TIMEOUT, with
// standard error on /dev/null meanwhile (nothing else writes there: the game
// thread waits for the screen to open).
xcb_connection_t* connect_quietly(const char* display, int& screen) {
  const auto deadline = std::chrono::steady_clock::now() + ANSWER_TIMEOUT;
  const int fd = connect_server(display, deadline, screen);
  if (fd < 0) return nullptr;
  Authority authority(fd, display);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  xcb_connection_t* connection = nullptr;
  {
    const Watchdog watchdog(fd, deadline);
    connection = xcb_connect_to_fd(fd, authority.info());  // xcb owns fd from here
  }
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return connection;
}

// The window a window's _NET_SUPPORTING_WM_CHECK names, 0 for none (no
// such property, or no such window: its error is taken here).
xcb_window_t check_named_by(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t check) {
  const xcb_get_property_cookie_t cookie =
      xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1);
  xcb_generic_error_t* error = nullptr;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
  std::free(error);
  xcb_window_t named = 0;
  if (reply != nullptr && reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
    named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
  }
  std::free(reply);
  return named;
}

}  // namespace

Connection::~Connection() { xcb_disconnect(connection_); }

std::unique_ptr<Connection> Connection::open() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return nullptr;
  int screen = 0;
  xcb_connection_t* connection = connect_quietly(display, screen);
  if (connection == nullptr) return nullptr;
  if (xcb_connection_has_error(connection) != 0) {
    xcb_disconnect(connection);  // frees one that failed too
    return nullptr;
  }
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

xcb_window_t Connection::manager_check() const {
  const xcb_atom_t check = atoms_.net_supporting_wm_check;
  const xcb_window_t named = check_named_by(connection_, screen_->root, check);
  if (named == 0 || check_named_by(connection_, named, check) != named) return 0;
  return named;
}

}  // namespace screen::native::x11
