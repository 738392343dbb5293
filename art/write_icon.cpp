// Build-time tool: writes the icon at one size as a PNG file.
// Usage: upswing_write_icon SIZE OUTPUT.png
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "art/icon.h"
#include "art/png.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SIZE OUTPUT.png\n", argv[0]);
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "%s: size must be 16 to 1024\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  draw_icon(size, rgba.data());
  if (!png::write_file(argv[2], png::encode_rgba(size, size, rgba.data()))) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
