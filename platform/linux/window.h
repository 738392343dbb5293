// The native backend's window: the first display server that answers, in
// the order of linux/display_choice.h (Wayland, then X11), and the updater loop that serves it, one
// poll() on the server's connection, the game's wake-ups and the game controllers. Main thread
// only, but for wake().
#pragma once

#include <chrono>
#include <memory>

#include "desktop/frame.h"
#include "desktop/page_copy.h"
#include "linux/controllers.h"
#include "linux/display.h"

namespace screen::native {

class Window : public desktop::Window {
 public:
  bool open() override;
  void serve() override;
  void close() override;

  // Any thread: asks for a pass soon. A burst of calls before the pass wakes
  // the updater once.
  static void wake();

 private:
  // One look at the game's requests; false once the game is done.
  bool serve_requests();
  // Shows what drawing changed since the last pass.
  void pass();
  // Waits for the server, a wake-up, the display's own timeout or the
  // controllers' start; false when the connection is lost.
  bool wait();
  // What waits until the first pictures are up: the controllers found and
  // listened to, the display's later().
  void start_later();

  std::unique_ptr<Display> display_;
  std::unique_ptr<Controllers> controllers_;
  desktop::PageCopy shown_;
  bool pointer_hidden_ = false;
  bool started_later_ = false;
  std::chrono::steady_clock::time_point later_due_;
};

}  // namespace screen::native
