// Where the picture stands in an area of device pixels: the largest whole
// number of device pixels per game pixel that fits, centred on black. Every
// display that can be larger than the picture (a window at a high scale, full
// screen) places it by this one rule, so each game pixel is a block of one
// colour and the bars around it split evenly. A window whose size is the
// program's to choose is sized by desktop/window_size.h.
#pragma once

#include <algorithm>

#include "platform/screen.h"

namespace screen::core {

struct Fit {
  int scale = 1;  // device pixels per game pixel, at least 1
  int x = 0;      // the picture's top-left corner in the area; negative when
  int y = 0;      // the area is smaller than the picture at scale 1
};

// The picture's place in an area of width x height device pixels. An area
// smaller than the picture keeps scale 1 and shows its centre.
constexpr Fit fit(int width, int height) {
  const int scale = std::max(1, std::min(width / WIDTH, height / HEIGHT));
  return Fit{scale, (width - WIDTH * scale) / 2, (height - HEIGHT * scale) / 2};
}

}  // namespace screen::core
