// How large a window the program makes for itself on a display that scales
// programs (Windows' 125 %, 150 %, 175 %; a Wayland output's fractional or
// whole scale): a whole multiple of the picture, so that every game pixel is
// a k x k block of device pixels and nothing inside the window is margin.
// The SDL program and the Wayland display both size their window by it.
#pragma once

#include <algorithm>
#include <cmath>

#include "core/fit.h"
#include "platform/screen.h"

namespace screen::desktop {

struct WindowSize {
  int scale = 1;        // k: device pixels per game pixel, at least 1
  int width = WIDTH;    // device pixels: WIDTH * k
  int height = HEIGHT;  // and HEIGHT * k
};

// The window for a display scale of `display_scale` (device pixels per
// pixel of a 96 dpi display; 0 or less where none is known) and an area of
// width x height device pixels it must fit in: k is the whole number nearest
// the display's scale (an exact half goes up, so 150 % gives 2), no larger
// than fits that area, and never below 1 however small the area.
inline WindowSize window_size(double display_scale, int width, int height) {
  const int fits = core::fit(width, height).scale;
  // (Written so that an unknown scale, NaN among them, counts as 1.)
  const double asked = display_scale > 1 ? std::min(display_scale, static_cast<double>(fits)) : 1.0;
  const int k = std::min(fits, static_cast<int>(std::lround(asked)));
  return WindowSize{k, WIDTH * k, HEIGHT * k};
}

// The fewest whole surface units (a compositor's logical pixels) that span
// at least `pixels` device pixels at a scale of `scale120` 120ths, and span
// a whole number of them: a compositor draws a surface of u units as
// u * scale device pixels, and a buffer that is exactly that many goes up
// one to one, where any other is stretched by a column or a row somewhere.
// `scale120` is at least 1.
inline int whole_units(int pixels, int scale120) {
  constexpr long long FRACTION = 120;
  long long step = FRACTION;                             // units per whole number of device pixels
  for (long long a = FRACTION, b = scale120; b != 0;) {  // step = 120 / gcd(120, scale)
    const long long r = a % b;
    a = b;
    b = r;
    step = FRACTION / a;
  }
  const long long at_least = (static_cast<long long>(pixels) * FRACTION + scale120 - 1) / scale120;
  return static_cast<int>((at_least + step - 1) / step * step);
}

// The device pixels `units` whole surface units span at `scale120`.
inline int device_pixels(int units, int scale120) {
  return static_cast<int>(static_cast<long long>(units) * scale120 / 120);
}

}  // namespace screen::desktop
