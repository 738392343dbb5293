// The frame every threaded desktop backend shares: run_platform() makes the
// main thread the window's updater and runs the game on a thread of its own;
// open_screen() and hide_pointer() are the game's requests to it. The two
// threads share only plain data under core::lock(): the page with its
// changed-row marks, the keyboard, and the requests of handshake.h. A
// backend's window is touched by the main thread alone; the game thread only
// wakes it.
#pragma once

#include <memory>

namespace screen::desktop {

// One backend's window, as the frame drives it. Main thread only.
class Window {
 public:
  virtual ~Window() = default;
  // Shows the window; false, with nothing left open, when it cannot.
  virtual bool open() = 0;
  // Serves the open window until serve_requests() says the game is done.
  virtual void serve() = 0;
  // Closes what open() opened (also after a failed open()).
  virtual void close() = 0;
};

struct Backend {
  // Makes the (not yet open) window; may throw std::bad_alloc.
  std::unique_ptr<Window> (*make_window)();
  // Any thread: asks the window's updater for a pass soon.
  void (*wake)();
};

// The whole of run_platform(game) on `backend`.
int run(int (*game)(), const Backend& backend);
// The whole of open_screen() and hide_pointer().
bool open_screen();
void hide_pointer();

// What the game asks of the window being served, taken by its updater on
// every pass (a second open_screen() is answered here: the window is open).
struct Asked {
  bool game_done = false;
  bool hide_pointer = false;
};
Asked serve_requests();

// The display went away under the window's library, which cannot be
// returned to (Xlib's I/O error handler). While the screen is opening the
// game hears it did not open and writes its report, and the process ends
// with the game's status; otherwise it ends at once with DISPLAY_LOST_STATUS.
constexpr int DISPLAY_LOST_STATUS = 1;
[[noreturn]] void display_lost();

}  // namespace screen::desktop
