// Build-time tool: writes the program's icon as a Windows .ico file, for the
// resource script that puts it into upswing.exe.
// Usage: upswing_write_ico OUTPUT.ico
#include <cstdio>
#include <vector>

#include "art/ico.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
    return 2;
  }
  const std::vector<std::uint8_t> bytes = ico::encode_icon();
  std::FILE* file = std::fopen(argv[1], "wb");
  const bool written =
      file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file == nullptr || std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
