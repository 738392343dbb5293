// Colour-index rows to surface pixels, with nearest-neighbour scaling.
#include "desktop/picture.h"

#include <algorithm>
#include <cstring>

#include "core/fit.h"

namespace screen::desktop {
namespace {

// The memcpy cases keep the value's own byte layout and ask no alignment of `at`. The default case
// goes low byte first, so 0x123456 in 3 bytes is stored as 56 34 12.
void store(std::uint8_t* at, std::uint32_t value, int bytes) {
  switch (bytes) {
    case 4:
      std::memcpy(at, &value, 4);
      break;
    case 2: {
      auto v = static_cast<std::uint16_t>(value);
      std::memcpy(at, &v, 2);
      break;
    }
    default:  // 1 or 3 bytes: each one placed as the value's shifts say
      for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
      break;
  }
}

// The first surface row page row `row` covers, for a picture `height` tall.
int first_line_of(int row, int height) { return (row * height + HEIGHT - 1) / HEIGHT; }

}  // namespace

Placement place_picture(int surface_width, int surface_height) {
  Placement p;
  if (surface_width >= WIDTH && surface_height >= HEIGHT) {
    const core::Fit fit = core::fit(surface_width, surface_height);
    p.width = WIDTH * fit.scale;
    p.height = HEIGHT * fit.scale;
    p.x = fit.x;
    p.y = fit.y;
    return p;
  }
  // Smaller than the page: shrink to fit, the aspect kept.
  p.width = std::min(surface_width, surface_height * WIDTH / HEIGHT);
  p.height = p.width * HEIGHT / WIDTH;
  p.x = (surface_width - p.width) / 2;
  p.y = (surface_height - p.height) / 2;
  return p;
}

// Keeps the surface's pointer but copies the colours, so a new surface or palette needs another
// bind() before drawing. Nothing is painted here.
void Picture::bind(const SurfaceMemory& surface, const std::array<std::uint32_t, 256>& colours,
                   std::uint32_t black) {
  surface_ = surface;
  colours_ = colours;
  black_ = black;
  placement_ = place_picture(surface.width, surface.height);
  // A negative width would turn into a huge size, hence the max; at zero or below the loop does
  // not run, so nothing divides by zero.
  source_column_.resize(static_cast<std::size_t>(std::max(placement_.width, 0)));
  for (int x = 0; x < placement_.width; ++x) source_column_[x] = x * WIDTH / placement_.width;
}

void Picture::clear() {
  for (int y = 0; y < surface_.height; ++y) {
    std::uint8_t* line = surface_.pixels + static_cast<std::ptrdiff_t>(y) * surface_.pitch;
    // Zero has the same bytes at every pixel size, so a whole line can be filled at once.
    if (black_ == 0) {
      std::memset(line, 0, static_cast<std::size_t>(surface_.width) * surface_.bytes_per_pixel);
      continue;
    }
    for (int x = 0; x < surface_.width; ++x) {
      store(line + x * surface_.bytes_per_pixel, black_, surface_.bytes_per_pixel);
    }
  }
}

void Picture::draw_line(const std::uint8_t* source, std::uint8_t* target) const {
  const int bytes = surface_.bytes_per_pixel;
  target += placement_.x * bytes;
  if (placement_.width % WIDTH == 0 && bytes == 4) {
    // The window's own case and its whole multiples, kept tight: one table
    // look-up a game pixel, written as a run of `scale` pixels.
    const int scale = placement_.width / WIDTH;
    auto* out = reinterpret_cast<std::uint32_t*>(target);
    if (scale == 1) {
      for (int x = 0; x < WIDTH; ++x) out[x] = colours_[source[x]];
      return;
    }
    for (int x = 0; x < WIDTH; ++x) {
      const std::uint32_t colour = colours_[source[x]];
      for (int i = 0; i < scale; ++i) *out++ = colour;
    }
    return;
  }
  // Shrunk pictures and surfaces of other than 4 bytes a pixel come here; at width 320 the columns
  // read are 0, 2, 4 and so on.
  for (int x = 0; x < placement_.width; ++x) {
    store(target + x * bytes, colours_[source[source_column_[x]]], bytes);
  }
}

// Each span ends where the next row's begins, so rows neither overlap nor leave gaps. At height
// 240, row 0 covers [0, 1), row 1 the empty [1, 1) and row 2 [1, 2).
RowSpan Picture::lines_of(int first, int last) const {
  return {placement_.y + first_line_of(first, placement_.height),
          placement_.y + first_line_of(last + 1, placement_.height)};
}

void Picture::draw_row(const std::uint8_t* page, int row) {
  const RowSpan lines = lines_of(row, row);
  if (lines.top == lines.bottom) return;
  std::uint8_t* line = surface_.pixels + static_cast<std::ptrdiff_t>(lines.top) * surface_.pitch;
  draw_line(page + static_cast<std::ptrdiff_t>(row) * WIDTH, line);
  // Taller pixels: the lines below repeat the first one.
  const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(placement_.x) * surface_.bytes_per_pixel;
  const std::size_t length = static_cast<std::size_t>(placement_.width) * surface_.bytes_per_pixel;
  // Only the picture's width is copied, which leaves the bars beside it as clear() painted them.
  for (int y = lines.top + 1; y < lines.bottom; ++y) {
    std::memcpy(surface_.pixels + static_cast<std::ptrdiff_t>(y) * surface_.pitch + left,
                line + left, length);
  }
}

RowSpan Picture::draw_rows(const std::uint8_t* page, int first, int last) {
  for (int row = first; row <= last; ++row) draw_row(page, row);
  return lines_of(first, last);
}

}  // namespace screen::desktop
