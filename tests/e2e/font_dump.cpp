// Prints the platform's 8 x 8 code page 437 glyphs, one character a line as
// 16 hex digits (row 0 first, most significant bit leftmost), so the
// end-to-end harness can build expected pictures and read text back from the
// window. It only reads the font table; it opens no screen.
#include <cstdio>

#include "core/core.h"

int main() {
  for (int code = 0; code < 256; ++code) {
    for (std::uint8_t row : screen::core::glyph(static_cast<std::uint8_t>(code))) {
      std::printf("%02x", row);
    }
    std::printf("\n");
  }
  return 0;
}
