// Writes the game's icon at one size as raw RGBA bytes, for the page's icon
// files (write_png.mjs turns them into PNG; a web build has no libpng).
// Usage: icon_pixels SIZE OUT.rgba   (run under node in the web build)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "art/icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SIZE OUT.rgba\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16) {
    std::fprintf(stderr, "%s: the icon needs at least 16 px\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  draw_icon(size, rgba.data());
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const bool written = std::fwrite(rgba.data(), 1, rgba.size(), out) == rgba.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
