// One display server's side of the native backend: our one window on it, the
// keys and pointer it delivers, and the picture. Main (updater) thread only.
#pragma once

#include <bitset>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/screen.h"

namespace screen::native {

// Who the window is, as main() registered it (caption already derived by
// the caption rule from argv0).
struct Identity {
  std::string caption;                      // UTF-8
  std::string app_id;                       // UPSWING_APP_ID, or "" for the default
  const std::uint8_t* icon_rgba = nullptr;  // icon_size x icon_size RGBA, or nullptr
  int icon_size = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  // Creates and shows the window with `page` (640 x 480 colour indexes, the
  // whole picture) on it; false, with nothing left open, when it cannot.
  virtual bool open(const Identity& who, const std::uint8_t* page) = 0;
  // The descriptor the updater polls for the server's messages (POLLIN).
  virtual int fd() const = 0;
  // Called before every poll: sends what is buffered (Wayland: prepare_read
  // + flush). False when the connection is lost.
  virtual bool before_wait() = 0;
  // Called after every poll, `readable` when fd() was: reads and handles
  // every event (keys into core::keyboard() under core::lock(), focus,
  // close requests, full screen, scale changes). False when the
  // connection is lost.
  virtual bool dispatch(bool readable) = 0;
  // Milliseconds until the display wants dispatch() without input (a key
  // repeat due), -1 for none.
  virtual int timeout_ms() const = 0;
  // Shows the rows marked in `rows` of `page` (the updater's copy, whole
  // when every row is marked). The display converts colour indexes to its
  // pixels at its scale and damages each run of rows (core/row_runs.h).
  virtual void show(const std::uint8_t* page, const std::bitset<HEIGHT>& rows) = 0;
  // The pointer hidden over the window from now on.
  virtual void hide_pointer() = 0;
  // The rows the display wants to be shown again though no drawing changed
  // them (every row for a new buffer, a new scale, contents lost; rows that
  // could not go up yet): the updater's next pass gives them to show() with
  // the changed ones, from its copy of the page, the only one there is.
  virtual std::bitset<HEIGHT> rows_wanted() const = 0;
  // Called once, a moment after the window opened and its first pictures
  // went up: what the display can do without until then.
  virtual void later() {}
};

// How long a server may take to answer a new connection: one that took it
// and stays silent (a stopped session, a frozen compositor) is passed over
// for the next system, or the screen does not open.
constexpr std::chrono::milliseconds ANSWER_TIMEOUT{1000};

// nullptr when no compositor answers (no WAYLAND_DISPLAY and no default
// socket, no answer within ANSWER_TIMEOUT, or the connection fails or lacks
// a global we need).
std::unique_ptr<Display> connect_wayland();
// nullptr when no X server answers on DISPLAY within ANSWER_TIMEOUT.
std::unique_ptr<Display> connect_x11();

}  // namespace screen::native
