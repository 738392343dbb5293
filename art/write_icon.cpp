// Build-time tool: writes the icon at one size as a PNG file, or with
// --maskable the icon for home screens that crop it to their own shape.
// Usage: upswing_write_icon [--maskable] SIZE OUTPUT.png
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "art/icon.h"
#include "art/png.h"

int main(int argc, char** argv) {
  const bool maskable = argc == 4 && std::strcmp(argv[1], "--maskable") == 0;
  if (argc != (maskable ? 4 : 3)) {
    std::fprintf(stderr, "usage: %s [--maskable] SIZE OUTPUT.png\n", argv[0]);
    return 2;
  }
  const char* const path = argv[argc - 1];
  const int size = std::atoi(argv[argc - 2]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "%s: size must be 16 to 1024\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  (maskable ? draw_maskable_icon : draw_icon)(size, rgba.data());
  if (!png::write_file(path, png::encode_rgba(size, size, rgba.data()))) {
    std::perror(path);
    return 1;
  }
  return 0;
}
