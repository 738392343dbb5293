// The native backend's plain pieces: X keycodes and evdev codes to set-1
// scan codes, WM_NAME's encoding, and colours in the X server's pixel formats.
#include <gtest/gtest.h>

#include <string>

#include "linux/keys.h"
#include "linux/x11/image.h"
#include "linux/x11/properties.h"

namespace {

using screen::native::evdev_of_x_keycode;
using screen::native::set1_of_key;
using screen::native::x11::legacy_text;
using screen::native::x11::PixelFormat;

TEST(NativeKeys, MainBlockCodesAreTheirOwnScanCodes) {
  // The kernel numbers the PC keyboard's main block as set 1 does: a table
  // slip there would move a key.
  for (int code = 1; code <= 88; ++code) {
    const int set1 = set1_of_key(code);
    if (set1 != 0) {
      EXPECT_EQ(set1, code) << "evdev code " << code;
    }
  }
  EXPECT_EQ(set1_of_key(1), screen::SCAN_ESC);
  EXPECT_EQ(set1_of_key(57), screen::SCAN_SPACE);
  EXPECT_EQ(set1_of_key(86), 86);  // the ISO key beside Left Shift
}

TEST(NativeKeys, ExtendedKeysGiveTheirBaseCode) {
  const struct {
    int evdev;
    int set1;
  } cases[] = {{96, 28},  {97, 29},  {98, 53},  {100, 56}, {102, 71}, {103, 72},
               {104, 73}, {105, 75}, {106, 77}, {107, 79}, {108, 80}, {109, 81},
               {110, 82}, {111, 83}, {125, 91}, {126, 92}, {127, 93}};
  for (const auto& c : cases) EXPECT_EQ(set1_of_key(c.evdev), c.set1) << "evdev " << c.evdev;
  // Keys a PC keyboard has not, and codes out of range, are no key.
  for (const int code : {0, 113, 164, 240, 255, -1, 1000}) EXPECT_EQ(set1_of_key(code), 0) << code;
}

TEST(NativeKeys, XKeycodesAreEvdevCodesFromEight) {
  EXPECT_EQ(set1_of_key(evdev_of_x_keycode(9)), screen::SCAN_ESC);
  EXPECT_EQ(set1_of_key(evdev_of_x_keycode(65)), screen::SCAN_SPACE);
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
