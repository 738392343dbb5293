// Puts the updater's copy of the page on an SDL window through the window
// surface (no renderer, so no software GL under a plain X server): changed
// rows are converted and uploaded, nothing else is touched.
#pragma once

#include <SDL.h>

#include <bitset>
#include <cstdint>
#include <vector>

#include "sdl/picture.h"

namespace screen::sdl {

class Presenter {
 public:
  // Room for every run of rows a pass can upload, so show() never allocates.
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
  // redraw everything, bars included, at the next show().
  void invalidate() { surface_ = nullptr; }
  // The window's contents were lost (exposed): upload the surface again.
  void repaint() { repaint_ = true; }

  // Whether the next show() redraws everything (a new surface): its `page`
  // must then hold every row.
  bool needs_whole_page() const { return surface_ == nullptr; }

  // Shows these rows of `page` (WIDTH x HEIGHT indexes; only these rows are
  // read, all of them when needs_whole_page()). Returns whether
  // anything went to the window (not when nothing changed, nor when the
  // window has no surface to draw on just now).
  bool show(const std::uint8_t* page, std::bitset<HEIGHT> rows);

 private:
  bool bind_surface();

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  Picture picture_;
  std::vector<SDL_Rect> rects_;  // kept to spare an allocation a pass
  bool repaint_ = false;
  int limit_width_ = 1 << 30;
  int limit_height_ = 1 << 30;
};

}  // namespace screen::sdl
