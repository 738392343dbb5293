// PNG file layout (signature, IHDR, PLTE, IDAT, IEND with their CRCs) around
// the deflate stream of deflate.cpp. Every row uses filter type 0 (none):
// the LZ77 matches already find the repeats that filters would expose.
#include "art/png.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

constexpr std::uint8_t COLOUR_TYPE_INDEXED = 3;
constexpr std::uint8_t COLOUR_TYPE_RGBA = 6;
constexpr std::uint8_t FILTER_NONE = 0;

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5],
               const std::vector<std::uint8_t>& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, crc32(&out[start], out.size() - start));
}

std::vector<std::uint8_t> header(int width, int height, std::uint8_t colour_type) {
  std::vector<std::uint8_t> h;
  put_u32(h, static_cast<std::uint32_t>(width));
  put_u32(h, static_cast<std::uint32_t>(height));
  h.push_back(8);  // bits per sample (or per index)
  h.push_back(colour_type);
  h.push_back(0);  // deflate
  h.push_back(0);  // adaptive filtering
  h.push_back(0);  // no interlace
  return h;
}

std::vector<std::uint8_t> scanlines(int height, std::size_t row_bytes, const std::uint8_t* p) {
  std::vector<std::uint8_t> raw;
  raw.reserve(height * (row_bytes + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(FILTER_NONE);
    raw.insert(raw.end(), p + y * row_bytes, p + (y + 1) * row_bytes);
  }
  return raw;
}

std::vector<std::uint8_t> file(const std::vector<std::uint8_t>& ihdr,
                               const std::vector<std::uint8_t>* plte,
                               const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_chunk(out, "IHDR", ihdr);
  if (plte) put_chunk(out, "PLTE", *plte);
  put_chunk(out, "IDAT", png::zlib_compress(raw));
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace

namespace png {

std::vector<std::uint8_t> encode_rgba(int width, int height, const std::uint8_t* rgba) {
  return file(header(width, height, COLOUR_TYPE_RGBA), nullptr,
              scanlines(height, static_cast<std::size_t>(width) * 4, rgba));
}

std::vector<std::uint8_t> encode_indexed(int width, int height, const std::uint8_t* indexes,
                                         const std::vector<Rgb>& palette) {
  std::vector<std::uint8_t> plte;
  for (const Rgb& c : palette) {
    plte.push_back(c.r);
    plte.push_back(c.g);
    plte.push_back(c.b);
  }
  return file(header(width, height, COLOUR_TYPE_INDEXED), &plte,
              scanlines(height, static_cast<std::size_t>(width), indexes));
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"),
                                                          &std::fclose);
  if (!f) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return false;
  return std::fflush(f.get()) == 0;
}

}  // namespace png
