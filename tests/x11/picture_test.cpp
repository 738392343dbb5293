// Placement and conversion of the picture into window surfaces of every
// pixel size: one-to-one in the window, whole multiples with black bars in
// full screen, shrunk to fit on a display smaller than the page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "desktop/picture.h"

namespace {

using screen::HEIGHT;
using screen::WIDTH;
using screen::desktop::Picture;
using screen::desktop::place_picture;
using screen::desktop::Placement;
using screen::desktop::RowSpan;
using screen::desktop::SurfaceMemory;

TEST(PlacePicture, WholeMultiplesCentredWithBars) {
  const struct {
    int w, h;
    Placement expected;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 1024, {0, 32, 1280, 960}},    // 2x, bars above and below
      {1920, 1080, {320, 60, 1280, 960}},  // 2x, bars on all sides
      {1366, 768, {363, 144, 640, 480}},   // 2x does not fit: 1x
      {2560, 1440, {320, 0, 1920, 1440}},  // 3x, bars left and right
      {1279, 959, {319, 239, 640, 480}},
      {320, 240, {0, 0, 320, 240}},  // smaller than the page: shrunk, aspect kept
      {320, 400, {0, 80, 320, 240}},
      {400, 240, {40, 0, 320, 240}},
  };
  for (const auto& c : cases) {
    const Placement p = place_picture(c.w, c.h);
    EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(p.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(p.height, c.expected.height) << c.w << "x" << c.h;
  }
}

// A surface of `bytes` per pixel with a pitch wider than its lines, the
// padding filled with a guard value that must survive every drawing.
struct Surface {
  static constexpr std::uint8_t GUARD = 0xA5;
  Surface(int w, int h, int bytes)
      : width(w),
        height(h),
        bytes(bytes),
        pitch(w * bytes + 12),
        memory(static_cast<std::size_t>(pitch) * h, GUARD) {}
  SurfaceMemory view() { return SurfaceMemory{memory.data(), pitch, width, height, bytes}; }
  std::uint32_t at(int x, int y) const {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
      v |= std::uint32_t{memory[y * pitch + x * bytes + i]} << (8 * i);
    return v;
  }
  bool padding_intact() const {
    for (int y = 0; y < height; ++y) {
      for (int i = width * bytes; i < pitch; ++i) {
        if (memory[y * pitch + i] != GUARD) return false;
      }
    }
    return true;
  }
  int width, height, bytes, pitch;
  std::vector<std::uint8_t> memory;
};

// Colour index i shows as a value no other index has, in `bytes` bytes.
std::array<std::uint32_t, 256> colours_for(int bytes) {
  std::array<std::uint32_t, 256> colours{};
  const std::uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
  for (std::uint32_t i = 0; i < 256; ++i) colours[i] = ((i * 0x010203u) + 0x40) & mask;
  if (bytes == 1) {
    for (std::uint32_t i = 0; i < 256; ++i) colours[i] = 255 - i;
  }
  return colours;
}

std::vector<std::uint8_t> test_page() {
  std::vector<std::uint8_t> page(WIDTH * HEIGHT);
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x)
      page[y * WIDTH + x] = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
  }
  return page;
}

constexpr std::uint32_t BLACK = 0x11;  // distinct from every test colour's low byte pattern

// Every surface pixel against what nearest-neighbour placement says it shows.
void expect_shows(const Surface& s, const std::vector<std::uint8_t>& page,
                  const std::array<std::uint32_t, 256>& colours) {
  const Placement p = place_picture(s.width, s.height);
  int wrong = 0;
  for (int y = 0; y < s.height && wrong < 5; ++y) {
    for (int x = 0; x < s.width && wrong < 5; ++x) {
      const bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
      const std::uint32_t expected =
          inside
              ? colours[page[((y - p.y) * HEIGHT / p.height) * WIDTH + (x - p.x) * WIDTH / p.width]]
              : BLACK;
      if (s.at(x, y) != expected) {
        ADD_FAILURE() << s.width << "x" << s.height << "x" << s.bytes << " at (" << x << ", " << y
                      << "): " << s.at(x, y) << " instead of " << expected;
        ++wrong;
      }
    }
  }
  EXPECT_TRUE(s.padding_intact()) << s.width << "x" << s.height << "x" << s.bytes;
}

TEST(Picture, WholePageOnEverySurfaceSizeAndPixelSize) {
  const auto page = test_page();
  const struct {
    int w, h;
  } sizes[] = {{640, 480}, {1280, 1024}, {1366, 768}, {2560, 1440}, {320, 200}, {700, 500}};
  for (const auto& size : sizes) {
    for (int bytes : {1, 2, 3, 4}) {
      Surface s(size.w, size.h, bytes);
      const auto colours = colours_for(bytes);
      Picture picture;
      picture.bind(s.view(), colours, BLACK & ((bytes == 4) ? ~0u : (1u << (8 * bytes)) - 1));
      picture.clear();
      const RowSpan span = picture.draw_rows(page.data(), 0, HEIGHT - 1);
      const Placement p = picture.placement();
      EXPECT_EQ(span.top, p.y);
      EXPECT_EQ(span.bottom, p.y + p.height);
      expect_shows(s, page, colours);
    }
  }
}

TEST(Picture, ChangedRowsTouchOnlyTheirOwnLines) {
  auto page = test_page();
  Surface s(1280, 1024, 4);
  const auto colours = colours_for(4);
  Picture picture;
  picture.bind(s.view(), colours, BLACK);
  picture.clear();
  picture.draw_rows(page.data(), 0, HEIGHT - 1);

  // Rows 10..12 change on the page; the surface keeps the old picture
  // elsewhere until those rows are drawn, then shows the whole new page.
  for (int x = 0; x < WIDTH; ++x) {
    for (int y = 10; y <= 12; ++y) page[y * WIDTH + x] = 200;
  }
  const std::vector<std::uint8_t> before = s.memory;
  const RowSpan span = picture.draw_rows(page.data(), 10, 12);
  EXPECT_EQ(span.top, 32 + 20);
  EXPECT_EQ(span.bottom, 32 + 26);
  for (int y = 0; y < 1024; ++y) {
    const bool inside = y >= span.top && y < span.bottom;
    const bool same = std::memcmp(&before[y * s.pitch], &s.memory[y * s.pitch], s.pitch) == 0;
    EXPECT_EQ(same, !inside) << "line " << y;
  }
  expect_shows(s, page, colours);
}

TEST(Picture, ShrunkPictureMayShowARowOnNoLine) {
  Surface s(320, 240, 4);
  const auto colours = colours_for(4);
  Picture picture;
  picture.bind(s.view(), colours, BLACK);
  const RowSpan odd = picture.draw_rows(test_page().data(), 1, 1);  // half height: row 1 is skipped
  EXPECT_EQ(odd.top, odd.bottom);
  const RowSpan even = picture.draw_rows(test_page().data(), 2, 2);
  EXPECT_EQ(even.top, 1);
  EXPECT_EQ(even.bottom, 2);
}

}  // namespace
