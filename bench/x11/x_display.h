// The X side of the measurements: one connection to the display named on the
// command line, the window a process shows, pixels read back through the
// server (MIT-SHM, else XGetImage) and keys sent with XTest. Input goes only
// to that display, and a key pressed here is released on every way out.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace xbench {

struct WindowInfo {
  Window id = 0;
  int width = 0, height = 0;
};

class XDisplay {
 public:
  // Exits with status 3 when the display cannot be opened.
  explicit XDisplay(const std::string& name);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  Display* dpy() const { return dpy_; }

  // A viewable window of at least 64 x 64 whose _NET_WM_PID is `pid`; the
  // largest when several match. false while there is none.
  bool find_window(pid_t pid, WindowInfo& out);
  // Raise the window, move the pointer into it and give it the keyboard.
  void focus(const WindowInfo& w);

  // XTest key events by keysym (XK_space, XK_Escape); flushed at once.
  void key(unsigned long keysym, bool down);
  void release_held_key();  // the key this connection holds, if any

 private:
  Display* dpy_ = nullptr;
  unsigned held_keycode_ = 0;
};

// Reads one rectangle of a window's pixels (24-bit TrueColor, 32 bits a pixel).
class Grabber {
 public:
  Grabber(Display* dpy, Window win, int x, int y, int w, int h);
  ~Grabber();
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;

  bool ok() const { return img_ != nullptr; }
  bool uses_shm() const { return use_shm_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // Fetches the rectangle now; false on an X error (the window is gone).
  bool grab();
  // 0xRRGGBB of (x, y) inside the rectangle, from the last grab.
  std::uint32_t pixel(int x, int y) const {
    const char* row =
        img_->data + static_cast<std::size_t>(y) * static_cast<std::size_t>(img_->bytes_per_line);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
  }
  const char* data() const { return img_->data; }
  std::size_t bytes() const {
    return static_cast<std::size_t>(img_->bytes_per_line) * static_cast<std::size_t>(h_);
  }

 private:
  Display* dpy_;
  Window win_;
  int x_, y_, w_, h_;
  bool use_shm_ = false;
  XShmSegmentInfo shm_{};
  XImage* img_ = nullptr;
};

}  // namespace xbench
