// Puts the updater's copy of the page on an SDL window through the window
// surface (no renderer, so no software GL under a plain X server): changed
// rows are converted and uploaded, nothing else is touched.
#pragma once

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/sdl/picture.h"

namespace screen::sdl {

// The updater's copy of the page, taken under the lock and shown outside it.
using PageCopy = std::array<std::uint8_t, WIDTH * HEIGHT>;

// Copies the rows drawing marked changed (every row when `all`) from the
// core's page into `copy`, clears the marks and returns which rows they were.
// The caller holds core::lock(), for as short a time as this takes.
std::bitset<HEIGHT> take_changed_rows(PageCopy& copy, bool all);

class Presenter {
 public:
  explicit Presenter(SDL_Window* window) : window_(window) {}

  // The window's surface is gone (size or mode change): take the new one and
  // redraw everything, bars included, at the next show().
  void invalidate() { surface_ = nullptr; }
  // The window's contents were lost (exposed): upload the surface again.
  void repaint() { repaint_ = true; }

  // Shows these rows of `page` (WIDTH x HEIGHT indexes). Returns whether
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
};

}  // namespace screen::sdl
