// Writes the .ico: a directory of entries, then each image. Bitmap entries
// are a BITMAPINFOHEADER with twice the height (colour rows, then the AND
// mask), rows bottom to top, pixels as BGRA; PNG entries are a whole PNG file.
#include "art/ico.h"

#include <cstddef>

#include "art/icon.h"
#include "art/png.h"

namespace ico {
namespace {

void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

std::vector<std::uint8_t> draw(int size) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  draw_icon(size, rgba.data());
  return rgba;
}

std::vector<std::uint8_t> bitmap(int size, const std::vector<std::uint8_t>& rgba) {
  const int mask_row = (size + 31) / 32 * 4;  // 1 bit a pixel, rows padded to 32 bits
  std::vector<std::uint8_t> out;
  put32(out, 40);        // header size
  put32(out, size);      // width
  put32(out, size * 2);  // colour rows and mask rows
  put16(out, 1);         // planes
  put16(out, 32);        // bits a pixel
  put32(out, 0);         // no compression
  put32(out, static_cast<std::uint32_t>(size * size * 4 + mask_row * size));
  for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution and colour table: unused
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  // The mask marks transparent pixels for programs that ignore alpha.
  for (int y = size - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(mask_row), 0);
    for (int x = 0; x < size; ++x) {
      if (rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] < 128) {
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> encode_icon() {
  std::vector<std::vector<std::uint8_t>> images;
  for (const int size : kSizes) {
    const std::vector<std::uint8_t> rgba = draw(size);
    images.push_back(size >= kPngFrom ? png::encode_rgba(size, size, rgba.data())
                                      : bitmap(size, rgba));
  }

  const std::size_t count = images.size();
  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<unsigned>(count));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * count);
  for (std::size_t i = 0; i < count; ++i) {
    const int size = kSizes[i];
    out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));  // 0 means 256
    out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
    out.push_back(0);  // not a palette image
    out.push_back(0);  // reserved
    put16(out, 1);     // planes
    put16(out, 32);    // bits a pixel
    put32(out, static_cast<std::uint32_t>(images[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace ico
