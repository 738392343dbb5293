// The window's picture in the server's pixel format: memory shared with the
// X server (MIT-SHM) where it offers it, else plain memory sent with
// PutImage; the page's rows converted into it and sent a span of lines at a
// time.
#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "desktop/picture.h"
#include "linux/x11/connection.h"

namespace screen::native::x11 {

// How the visual spells a colour: where each of red, green and blue lie.
struct PixelFormat {
  std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
  int bytes_per_pixel = 0;
  std::uint8_t depth = 0;

  // The visual's format, or none (bytes_per_pixel 0) for a visual we cannot
  // draw on: colour maps (8 bits) and pixels other than 2, 3 or 4 bytes.
  static PixelFormat of_visual(const xcb_setup_t* setup, const xcb_visualtype_t& visual,
                               std::uint8_t depth);
  std::uint32_t pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
};

class Image {
 public:
  Image(const Connection& x, xcb_window_t window, const PixelFormat& format);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Memory for a window this size, the picture placed in it and the whole
  // of it black; false when the memory cannot be had.
  bool resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  desktop::Picture& picture() { return picture_; }

  // Sends lines [top, bottom) of columns [left, left + width) to the window.
  void send(int top, int bottom, int left, int width);
  // Sends the whole window.
  void send_all() { send(0, height_, 0, width_); }

 private:
  bool attach_shared(std::size_t bytes);
  void detach_shared();

  const Connection& x_;
  xcb_window_t window_;
  PixelFormat format_;
  xcb_gcontext_t gc_ = 0;
  int width_ = 0;
  int height_ = 0;
  int pitch_ = 0;
  desktop::Picture picture_;
  bool shm_offered_ = false;
  xcb_shm_seg_t segment_ = 0;
  std::uint8_t* shared_ = nullptr;
  std::vector<std::uint8_t> plain_;  // where there is no shared memory
};

}  // namespace screen::native::x11
