// The picture's place in an area of device pixels: the largest whole scale
// that fits, centred, and scale 1 in an area too small for it.
#include <gtest/gtest.h>

#include "core/fit.h"

namespace {

TEST(Fit, LargestWholeScaleCentred) {
  const struct {
    int width, height;
    int scale, x, y;
  } cases[] = {
      {640, 480, 1, 0, 0},        // the window at scale 1
      {1280, 960, 2, 0, 0},       // the window at scale 2
      {1280, 1024, 2, 0, 32},     // full screen: bars above and below
      {1920, 1080, 2, 320, 60},   // wide: the height decides
      {1279, 959, 1, 319, 239},   // one short of 2 in each direction
      {1920, 959, 1, 640, 239},   // one direction short is enough
      {960, 720, 1, 160, 120},    // a 1.5 scale window: no blur, scale 1
      {3840, 2160, 4, 640, 120},  // 4K
      {639, 479, 1, 0, 0},        // too small: scale 1, its centre shown
      {600, 400, 1, -20, -40},    // smaller still: a negative offset
  };
  for (const auto& c : cases) {
    const screen::core::Fit f = screen::core::fit(c.width, c.height);
    EXPECT_EQ(f.scale, c.scale) << c.width << " x " << c.height;
    EXPECT_EQ(f.x, c.x) << c.width << " x " << c.height;
    EXPECT_EQ(f.y, c.y) << c.width << " x " << c.height;
  }
}

}  // namespace
