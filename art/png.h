// PNG files for the icons and the screenshots: 8-bit RGBA or palette images,
// encoded by libpng. It writes; it does not read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png {

struct Rgb {
  std::uint8_t r, g, b;
};

// The whole file for a width x height image of straight RGBA bytes, rows top
// to bottom.
std::vector<std::uint8_t> encode_rgba(int width, int height, const std::uint8_t* rgba);

// The whole file for an image of colour indexes into `palette` (1 to 256
// entries); every index must be below palette.size().
std::vector<std::uint8_t> encode_indexed(int width, int height, const std::uint8_t* indexes,
                                         const std::vector<Rgb>& palette);

// Writes bytes to a file; false if it cannot be written in full.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace png
