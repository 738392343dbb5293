// The PNG files, written into memory by libpng. The settings are fixed here
// (best compression, filter type none, no time stamp) so that
// the same picture always gives the same file: the committed screenshots are
// compared with fresh ones byte for byte.
#include "art/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

struct Image {
  int width, height, colour_type;
  std::vector<png_bytep> rows;     // top to bottom, into the caller's pixels
  std::vector<png_color> palette;  // empty for RGBA
};

void append(png_structp writer, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(writer));
  out->insert(out->end(), data, data + size);
}

void no_flush(png_structp) {}

// libpng leaves this by longjmp when it gives up (after printing why), so it
// holds no object with a destructor. Every row keeps filter type 0 (none):
// our pictures are flat areas, which compress best unfiltered (the icons
// come out a quarter smaller than with libpng's choice of filter a row).
bool write(png_structp writer, png_infop info, Image& image, std::vector<std::uint8_t>* out) {
  if (setjmp(png_jmpbuf(writer))) return false;
  png_set_write_fn(writer, out, append, no_flush);
  png_set_compression_level(writer, 9);
  png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(writer, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, image.colour_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (!image.palette.empty()) {
    png_set_PLTE(writer, info, image.palette.data(), static_cast<int>(image.palette.size()));
  }
  png_set_rows(writer, info, image.rows.data());
  png_write_png(writer, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

std::vector<std::uint8_t> encode(Image image, const std::uint8_t* pixels, int bytes_per_pixel) {
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * bytes_per_pixel;
  for (int y = 0; y < image.height; ++y) {
    // libpng only reads the rows; its interface predates const.
    image.rows.push_back(const_cast<png_bytep>(pixels + y * row_bytes));
  }
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = writer ? png_create_info_struct(writer) : nullptr;
  std::vector<std::uint8_t> out;
  const bool ok = info && write(writer, info, image, &out);
  png_destroy_write_struct(&writer, &info);
  if (!ok) throw std::runtime_error("libpng could not encode the image");
  return out;
}

}  // namespace

namespace png {

std::vector<std::uint8_t> encode_rgba(int width, int height, const std::uint8_t* rgba) {
  return encode({width, height, PNG_COLOR_TYPE_RGBA, {}, {}}, rgba, 4);
}

std::vector<std::uint8_t> encode_indexed(int width, int height, const std::uint8_t* indexes,
                                         const std::vector<Rgb>& palette) {
  Image image{width, height, PNG_COLOR_TYPE_PALETTE, {}, {}};
  for (const Rgb& c : palette) image.palette.push_back({c.r, c.g, c.b});
  return encode(std::move(image), indexes, 1);
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"),
                                                          &std::fclose);
  if (!f) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  return std::fflush(f.get()) == 0;
}

}  // namespace png
