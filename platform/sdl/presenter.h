// The window updater's pass on an SDL window: under core::lock() take the
// rows drawing marked into the updater's copy, then convert them and upload
// them through the window surface outside the lock (no renderer, so no
// software GL under a plain X server): changed rows only, nothing else is
// touched. One Presenter a window, main thread only; wake_updater() from any
// thread.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "desktop/page_copy.h"
#include "desktop/picture.h"
#include "sdl/updater_wait.h"

namespace screen::sdl {

// The updater's sleep, shared by the window (which sleeps on it) and the
// drawing hook (which wakes it).
UpdaterWait& updater_wait();

// Any thread: asks for a pass soon. A burst of calls before the pass wakes
// the updater once.
void wake_updater();

class Presenter {
 public:
  // Room for every run of rows a pass can upload, so a pass never allocates.
  explicit Presenter(SDL_Window* window) : window_(window) { rects_.reserve(HEIGHT / 2 + 1); }

  // The part of the surface the window really shows, from its top left (the
  // whole surface when never set); read when a new surface is bound. SDL
  // sizes the surface for the size it asked for: full screen that nobody
  // granted leaves the window as it was, and a picture placed for the asked
  // size would show cropped in it.
  void limit_to(int width, int height) {
    limit_width_ = width;
    limit_height_ = height;
  }

  // The window's surface is gone (size or mode change): take the new one and
  // redraw everything, bars included, at the next pass.
  void invalidate() { surface_ = nullptr; }
  // The window's contents were lost (exposed): upload the surface again.
  void repaint() { repaint_ = true; }

  // Whether the next pass binds a new surface (and so reads limit_to()).
  bool needs_whole_page() const { return surface_ == nullptr; }

  // One pass; returns whether anything went to the window (not when nothing
  // changed, nor when the window has no surface to draw on just now). The
  // caller has not taken core::lock().
  bool pass();

 private:
  bool bind_surface();
  // Shows these rows of `page` (only these rows are read, all of them when
  // needs_whole_page()).
  bool show(const std::uint8_t* page, std::bitset<HEIGHT> rows);

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  desktop::Picture picture_;
  desktop::PageCopy shown_;      // the rows this pass shows
  std::vector<SDL_Rect> rects_;  // kept to spare an allocation a pass
  bool repaint_ = false;
  int limit_width_ = 1 << 30;
  int limit_height_ = 1 << 30;
};

}  // namespace screen::sdl
