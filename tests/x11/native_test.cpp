// The native backend's plain pieces: X keycodes as evdev codes, WM_NAME's encoding, and colours in
// the X server's pixel formats.
#include <gtest/gtest.h>

#include <string>

#include "linux/keys.h"
#include "linux/x11/image.h"
#include "linux/x11/properties.h"

namespace {

using screen::native::evdev_of_x_keycode;
using screen::native::x11::legacy_text;
using screen::native::x11::PixelFormat;

// The table from evdev codes is the shared one (tests/wayland/native_keys_test.cpp).
TEST(NativeKeys, XKeycodesAreEvdevCodesFromEight) {
  EXPECT_EQ(evdev_of_x_keycode(9), 1);    // Esc
  EXPECT_EQ(evdev_of_x_keycode(65), 57);  // Space
}

TEST(WmName, LatinOneWhereItFitsCompoundTextElse) {
  const struct {
    std::string utf8;
    bool latin1;
    std::string bytes;
  } cases[] = {
      {"upswing", true, "upswing"},
      {"spaced \xC3\xBCn\xC3\xAF c\xC3\xB8"
       "d\xC3\xA9",
       true,
       "spaced \xFCn\xEF c\xF8"
       "d\xE9"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", false, "\x1b%G\xE6\x97\xA5\xE6\x9C\xAC\x1b%@"},
      {"a\x01"
       "b",
       false,
       "\x1b%Ga\x01"
       "b\x1b%@"},                          // a control character
      {"\xC3", false, "\x1b%G\xC3\x1b%@"},  // cut short: kept as given
  };
  for (const auto& c : cases) {
    const auto text = legacy_text(c.utf8);
    EXPECT_EQ(text.latin1, c.latin1) << c.utf8;
    EXPECT_EQ(text.bytes, c.bytes) << c.utf8;
  }
}

TEST(PixelFormat, ColoursInEveryDepthWeDraw) {
  PixelFormat rgb565;
  rgb565.red_mask = 0xF800;
  rgb565.green_mask = 0x07E0;
  rgb565.blue_mask = 0x001F;
  PixelFormat rgb888;
  rgb888.red_mask = 0xFF0000;
  rgb888.green_mask = 0x00FF00;
  rgb888.blue_mask = 0x0000FF;
  PixelFormat rgb101010;
  rgb101010.red_mask = 0x3FF00000;
  rgb101010.green_mask = 0x000FFC00;
  rgb101010.blue_mask = 0x000003FF;
  EXPECT_EQ(rgb565.pixel(0xFF, 0xFF, 0xFF), 0xFFFFu);
  EXPECT_EQ(rgb565.pixel(0xAA, 0x55, 0xFF), (21u << 11) | (21u << 5) | 31u);
  EXPECT_EQ(rgb888.pixel(0xAA, 0x55, 0xFF), 0xAA55FFu);
  EXPECT_EQ(rgb101010.pixel(0xFF, 0xFF, 0xFF), 0x3FFFFFFFu);
  EXPECT_EQ(rgb101010.pixel(0xAA, 0, 0), 0x2AAu << 20);  // the top bits spread down
  EXPECT_EQ(rgb888.pixel(0, 0, 0), 0u);
}

}  // namespace
