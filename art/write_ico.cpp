// Build-time tool: writes the program's icon as a Windows .ico file, for the
// resource script that puts it into upswing.exe.
// Usage: upswing_write_ico OUTPUT.ico
#include <cstdio>

#include "art/ico.h"
#include "art/png.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
    return 2;
  }
  if (!png::write_file(argv[1], ico::encode_icon())) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
