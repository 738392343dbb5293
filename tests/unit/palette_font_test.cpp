// The palette and font carried into source: spot checks against the data they
// were made from, so a slip in the conversion (6-bit scaling, bit order, an
// off-by-one entry) shows.
#include <gtest/gtest.h>

#include "core/core.h"

namespace {

struct Entry {
  int index;
  int r, g, b;
};

TEST(Palette, EntriesAreTheSixBitLevelsScaledToEightBits) {
  const Entry entries[] = {
      {0, 0, 0, 0},
      {1, 0, 0, 170},
      {6, 170, 85, 0},
      {8, 85, 85, 85},
      {14, 255, 255, 85},
      {15, 255, 255, 255},
      {17, 20, 20, 20},  // level 5: floor(5 * 255 / 63) =
                         // 20, not rounded up
      {40, 255, 0, 0},
      {100, 182, 255, 255},
      {200, 32, 32, 64},
      {255, 0, 0, 0},
  };
  const auto& palette = screen::core::palette();
  for (const Entry& e : entries) {
    const auto& rgb = palette[static_cast<std::size_t>(e.index)];
    EXPECT_EQ(rgb.r, e.r) << "entry " << e.index;
    EXPECT_EQ(rgb.g, e.g) << "entry " << e.index;
    EXPECT_EQ(rgb.b, e.b) << "entry " << e.index;
  }
}

TEST(Font, GlyphsMatchTheCodePage437Rows) {
  using Rows = std::array<std::uint8_t, 8>;
  const std::pair<int, Rows> glyphs[] = {
      {0x00, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0x01, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},
      {0x41, {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
      {0x67, {0x00, 0x00, 0x76, 0xCC, 0xCC, 0x7C, 0x0C, 0xF8}},
      {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xFF, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& [code, rows] : glyphs) {
    EXPECT_EQ(screen::core::glyph(static_cast<std::uint8_t>(code)), rows) << "code " << code;
  }
}

}  // namespace
