// The Windows .ico: its directory points at one image for each size, and
// each image holds the icon's own pixels: the small ones as bitmaps
// (bottom-up, BGRA) with a mask that agrees with their alpha, the large one
// as the PNG of those pixels.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "art/ico.h"
#include "art/icon.h"
#include "art/png.h"

namespace {

// Reads the encoded icon file back and checks it byte by byte. le() assembles little-endian
// numbers from the last byte down, throwing if it runs off the end, and directory() uses it to
// list where the images lie. One test checks that those images fill the file exactly; the other
// follows each entry to its image and compares it with a fresh draw_icon() of the same size.
std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<std::size_t>(i));
  return v;
}

struct Entry {
  int size;
  std::size_t offset, length;
};

// The count is at byte 4 and the 16-byte records start at byte 6. A record stores the length
// before the offset, the reverse of Entry.
std::vector<Entry> directory(const std::vector<std::uint8_t>& file) {
  std::vector<Entry> entries;
  for (std::uint32_t i = 0; i < le(file, 4, 2); ++i) {
    const std::size_t at = 6 + 16 * i;
    // The size has a single byte, which cannot hold 256, so 0 stands for it.
    const int size = file.at(at) == 0 ? 256 : file.at(at);
    entries.push_back({size, le(file, at + 12, 4), le(file, at + 8, 4)});
  }
  return entries;
}

TEST(WindowsIcon, DirectoryCoversTheFileWithOneImageForEachSize) {
  const std::vector<std::uint8_t> file = ico::encode_icon();
  ASSERT_GE(file.size(), 6u);
  EXPECT_EQ(le(file, 0, 2), 0u);
  EXPECT_EQ(le(file, 2, 2), 1u);  // icon, not cursor
  const std::vector<Entry> entries = directory(file);
  ASSERT_EQ(entries.size(), std::size(ico::kSizes));
  // The first image starts right behind the directory: three entries would put it at 6 + 48 = 54.
  std::size_t next = 6 + 16 * entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].size, ico::kSizes[i]);
    EXPECT_EQ(entries[i].offset, next) << "images must follow each other without gaps";
    next = entries[i].offset + entries[i].length;
  }
  EXPECT_EQ(next, file.size());
}

TEST(WindowsIcon, ImagesHoldTheIconsPixels) {
  const std::vector<std::uint8_t> file = ico::encode_icon();
  for (const Entry& e : directory(file)) {
    SCOPED_TRACE(e.size);
    const int n = e.size;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(n) * n * 4);
    draw_icon(n, rgba.data());
    if (n >= ico::kPngFrom) {
      const auto at = file.begin() + static_cast<std::ptrdiff_t>(e.offset);
      EXPECT_EQ(std::vector<std::uint8_t>(at, at + static_cast<std::ptrdiff_t>(e.length)),
                png::encode_rgba(n, n, rgba.data()));
      continue;
    }
    ASSERT_EQ(le(file, e.offset, 4), 40u);
    ASSERT_EQ(static_cast<int>(le(file, e.offset + 4, 4)), n);
    // The header's height counts the colour rows and the mask rows together, hence twice n.
    ASSERT_EQ(static_cast<int>(le(file, e.offset + 8, 4)), 2 * n);
    ASSERT_EQ(le(file, e.offset + 14, 2), 32u);
    // One bit per pixel, each row padded to a multiple of 4 bytes: n = 16 takes 4 bytes, n = 48
    // takes 8.
    const std::size_t mask_row = static_cast<std::size_t>((n + 31) / 32 * 4);
    ASSERT_EQ(e.length, 40 + static_cast<std::size_t>(n) * n * 4 + mask_row * n);

    const std::size_t pixels = e.offset + 40;
    const std::size_t mask = pixels + static_cast<std::size_t>(n) * n * 4;
    int mismatches = 0;
    for (int y = 0; y < n; ++y) {
      const std::size_t row = static_cast<std::size_t>(n - 1 - y);  // stored bottom-up
      for (int x = 0; x < n; ++x) {
        const std::uint8_t* want = &rgba[(static_cast<std::size_t>(y) * n + x) * 4];
        const std::size_t got = pixels + (row * n + static_cast<std::size_t>(x)) * 4;
        // The drawn pixels are RGBA and the file's BGRA, so bytes 0 and 2 change places.
        const bool same = file[got] == want[2] && file[got + 1] == want[1] &&
                          file[got + 2] == want[0] && file[got + 3] == want[3];
        // The top bit is the leftmost pixel: x = 10 is bit 0x20 of the row's second byte.
        const bool masked =
            file[mask + row * mask_row + static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8));
        // A set mask bit means transparent, so it must go with alpha 127 or less. One pixel can
        // add two mismatches, one for colour and one for mask.
        mismatches += !same + (masked != (want[3] < 128));
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
