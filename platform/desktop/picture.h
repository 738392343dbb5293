// Turns rows of the page's colour indexes into pixels of a window surface:
// one-to-one in the window, scaled with nearest-neighbour pixels and the
// aspect kept in full screen. Plain memory in, plain memory out: no SDL here,
// so the placement and conversion can be tested and timed on their own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace screen::desktop {

// Where the picture lies on a surface, in surface pixels.
struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The largest picture of the page's shape that fits the surface, centred:
// a whole multiple of 640 x 480 wherever one fits, else scaled down.
Placement place_picture(int surface_width, int surface_height);

// A surface's memory and the bytes one pixel takes (1 to 4).
struct SurfaceMemory {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  int bytes_per_pixel = 4;
};

// Surface rows [top, bottom).
struct RowSpan {
  int top = 0;
  int bottom = 0;
};

class Picture {
 public:
  // `colours`: each palette index as a pixel value of the surface's format;
  // `black`: the value the bars around a scaled picture get.
  void bind(const SurfaceMemory& surface, const std::array<std::uint32_t, 256>& colours,
            std::uint32_t black);
  const Placement& placement() const { return placement_; }

  // Every surface pixel black (the bars and the picture alike).
  void clear();
  // Draws page row `row` of `page` (WIDTH x HEIGHT indexes) on the surface
  // lines it covers (none, in a shrunk picture, for some rows).
  void draw_row(const std::uint8_t* page, int row);
  // Draws page rows first..last (inclusive); returns lines_of(first, last).
  RowSpan draw_rows(const std::uint8_t* page, int first, int last);
  // The surface lines page rows first..last cover, empty when a scaled-down
  // picture shows none of them.
  RowSpan lines_of(int first, int last) const;

 private:
  void draw_line(const std::uint8_t* source, std::uint8_t* target) const;

  SurfaceMemory surface_;
  std::array<std::uint32_t, 256> colours_{};
  std::uint32_t black_ = 0;
  Placement placement_;
  std::vector<int> source_column_;  // for each picture column, its page column
};

}  // namespace screen::desktop
