// The window the program makes on a scaling display: the whole multiple of
// the picture nearest the display's scale that fits, never below 1.
#include <gtest/gtest.h>

#include <limits>

#include "desktop/window_size.h"

namespace {

// Areas below are a display's work area less a window frame, or a Wayland
// output's device pixels.
TEST(WindowSize, TheWholeMultipleNearestTheDisplaysScaleThatFits) {
  const struct {
    double display_scale;
    int width, height;
    int scale;
  } cases[] = {
      {1.0, 1920, 1000, 1},     // 100 %: the page's own size
      {1.25, 1920, 1000, 1},    // 125 %: 1 is nearer than 2
      {1.5, 1920, 1000, 2},     // 150 %: an exact half goes up, and 1280 x 960 fits
      {1.4917, 1920, 1000, 1},  // just under a half (179/120): down
      {1.5, 1366, 700, 1},      // 150 % on a small laptop: 960 rows do not fit
      {1.75, 2560, 1380, 2},    // 175 %
      {1.75, 2240, 1400, 2},    // 175 % of a 1280 x 800 output
      {2.0, 3840, 2040, 2},     // 200 % on 4K
      {2.0, 1280, 959, 1},      // one row short of 2
      {2.0, 1279, 960, 1},      // one column short of 2
      {2.0, 1280, 960, 2},      // exactly 2
      {3.0, 3840, 2040, 3},     // 300 %: 1920 x 1440 fits
      {3.0, 2560, 1380, 2},     // 300 % where only 2 fits: the largest that does
      {2.0, 600, 400, 1},       // too small for any: still 1
      {1.5, 0, 0, 1},           // no area known
      {0.0, 1920, 1000, 1},     // no scale known: 1
      {0.5, 1920, 1000, 1},     // below 1 (a zoomed-out output): 1
      {std::numeric_limits<double>::quiet_NaN(), 1920, 1000, 1},
      {1e300, 3840, 2160, 4},  // absurdly large: what fits
  };
  for (const auto& c : cases) {
    const screen::desktop::WindowSize size =
        screen::desktop::window_size(c.display_scale, c.width, c.height);
    EXPECT_EQ(size.scale, c.scale) << c.display_scale << " on " << c.width << " x " << c.height;
    EXPECT_EQ(size.width, 640 * c.scale);
    EXPECT_EQ(size.height, 480 * c.scale);
  }
}

// A Wayland window's size in the compositor's units at a fractional scale
// (in 120ths): the fewest whole units that hold the pixels one to one.
TEST(WindowSize, WholeUnitsSpanAWholeNumberOfPixels) {
  const struct {
    int pixels, scale120;
    int units, spanned;
  } cases[] = {
      {640, 120, 640, 640},     // 100 %
      {640, 150, 512, 640},     // 125 %: 512 units are exactly 640 pixels
      {480, 150, 384, 480},     //
      {1280, 180, 854, 1281},   // 150 %: 853 1/3 units; 854 are 1281 pixels
      {960, 180, 640, 960},     //
      {1280, 210, 732, 1281},   // 175 %: units in fours, 731 3/7 -> 732
      {960, 210, 552, 966},     // 548 4/7 -> 552
      {1280, 240, 640, 1280},   // 200 %
      {1280, 126, 1220, 1281},  // 105 %: units in twenties
      {1, 120, 1, 1},           //
      {0, 180, 0, 0},           //
  };
  for (const auto& c : cases) {
    const int units = screen::desktop::whole_units(c.pixels, c.scale120);
    EXPECT_EQ(units, c.units) << c.pixels << " pixels at " << c.scale120;
    EXPECT_EQ(screen::desktop::device_pixels(units, c.scale120), c.spanned);
    EXPECT_EQ(units * c.scale120 % 120, 0);
  }
}

}  // namespace
