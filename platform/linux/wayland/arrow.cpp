// Finding the arrow's file in the cursor themes and reading the one image
// of it wanted from the Xcursor format: a table of contents, then chunks,
// each image chunk a 36-byte header and its pixels.
#include "linux/wayland/arrow.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace screen::native::wayland {
namespace {

constexpr std::uint32_t MAGIC = 0x72756358;  // "Xcur", little-endian
constexpr std::uint32_t IMAGE = 0xfffd0002;
constexpr std::uint32_t IMAGE_HEADER = 36;
constexpr std::uint32_t MOST_ENTRIES = 1024;
constexpr std::uint32_t LARGEST = 1024;  // pixels a side; the format allows 32767
constexpr int INHERITED_DEPTH = 8;       // themes inheriting themes, at most
// Where libXcursor looks when XCURSOR_PATH is unset.
constexpr const char* DEFAULT_PATH =
    "~/.local/share/icons:~/.icons:/usr/share/icons:/usr/share/pixmaps";

struct Closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

bool read_words(std::FILE* f, std::uint32_t* words, std::size_t count) {
  std::array<unsigned char, 4 * 9> bytes{};
  if (count > 9 || std::fread(bytes.data(), 4, count, f) != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* b = bytes.data() + 4 * i;
    words[i] = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
  }
  return true;
}

// The image of the nominal size nearest `size` (the first of them, for an
// animated cursor); width 0 for a file that is not a cursor or is cut short.
Arrow read_cursor(const std::string& path, int size) {
  const File f(std::fopen(path.c_str(), "rbe"));
  std::uint32_t header[4];
  if (!f || !read_words(f.get(), header, 4) || header[0] != MAGIC || header[1] < 16 ||
      header[3] > MOST_ENTRIES || std::fseek(f.get(), header[1], SEEK_SET) != 0) {
    return {};
  }
  std::uint32_t best_size = 0;
  std::uint32_t best_place = 0;
  for (std::uint32_t i = 0; i < header[3]; ++i) {
    std::uint32_t entry[3];  // type, nominal size, position
    if (!read_words(f.get(), entry, 3)) return {};
    const auto distance = [size](std::uint32_t nominal) {
      return std::abs(static_cast<long>(nominal) - size);
    };
    if (entry[0] == IMAGE && (best_place == 0 || distance(entry[1]) < distance(best_size))) {
      best_size = entry[1];
      best_place = entry[2];
    }
  }
  // header size, type, nominal size, version, width, height, hot x, hot y, delay
  std::uint32_t image[9];
  if (best_place == 0 || std::fseek(f.get(), best_place, SEEK_SET) != 0 ||
      !read_words(f.get(), image, 9) || image[0] != IMAGE_HEADER || image[1] != IMAGE ||
      image[2] != best_size || image[4] == 0 || image[5] == 0 || image[4] > LARGEST ||
      image[5] > LARGEST || image[6] > image[4] || image[7] > image[5]) {
    return {};
  }
  Arrow arrow;
  arrow.width = static_cast<int>(image[4]);
  arrow.height = static_cast<int>(image[5]);
  arrow.hot_x = static_cast<int>(image[6]);
  arrow.hot_y = static_cast<int>(image[7]);
  arrow.argb.resize(static_cast<std::size_t>(arrow.width) * arrow.height);
  // The pixels are little-endian words, as this machine's are.
  if (std::fread(arrow.argb.data(), 4, arrow.argb.size(), f.get()) != arrow.argb.size()) {
    return {};
  }
  return arrow;
}

// The path of `file` in `theme`'s folder under `folder`.
std::string in_theme(const std::string& folder, const std::string& theme, const char* file) {
  std::string path = folder;
  path.append("/").append(theme).append("/").append(file);
  return path;
}

// `text` cut at every one of `separators`, without the empty pieces.
std::vector<std::string> split(const std::string& text, const char* separators) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t to = std::min(text.find_first_of(separators, from), text.size());
    if (to > from) pieces.push_back(text.substr(from, to - from));
    from = to + 1;
  }
  return pieces;
}

// The themes index.theme says `theme` inherits, from the first folder that
// has one.
std::vector<std::string> inherited(const std::string& theme,
                                   const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const File index(std::fopen(in_theme(folder, theme, "index.theme").c_str(), "re"));
    std::array<char, 512> line{};
    while (index && std::fgets(line.data(), line.size(), index.get()) != nullptr) {
      if (std::strncmp(line.data(), "Inherits", 8) != 0) continue;
      const char* equals = std::strchr(line.data(), '=');
      if (equals != nullptr) return split(equals + 1, ",; \t\r\n");
    }
  }
  return {};
}

Arrow search(const std::string& theme, int size, const std::vector<std::string>& folders,
             std::set<std::string>& seen, int depth) {
  if (depth > INHERITED_DEPTH || !seen.insert(theme).second) return {};
  for (const std::string& folder : folders) {
    Arrow arrow = read_cursor(in_theme(folder, theme, "cursors/left_ptr"), size);
    if (arrow.width > 0) return arrow;
  }
  for (const std::string& parent : inherited(theme, folders)) {
    Arrow arrow = search(parent, size, folders, seen, depth + 1);
    if (arrow.width > 0) return arrow;
  }
  return {};
}

// The plain arrow's dots: X black, . white, blank clear.
constexpr const char* PLAIN[] = {
    "X           ", "XX          ", "X.X         ", "X..X        ", "X...X       ",
    "X....X      ", "X.....X     ", "X......X    ", "X.......X   ", "X........X  ",
    "X.........X ", "X......XXXXX", "X...X..X    ", "X..XX..X    ", "X.X  X..X   ",
    "XX   X..X   ", "X     X..X  ", "      X..X  ", "       XX   ",
};

}  // namespace

std::vector<std::string> cursor_folders() {
  const char* path = std::getenv("XCURSOR_PATH");
  const char* home = std::getenv("HOME");
  std::vector<std::string> folders;
  for (std::string folder : split(path != nullptr && *path != '\0' ? path : DEFAULT_PATH, ":")) {
    if (folder.compare(0, 2, "~/") == 0) {
      if (home == nullptr || *home == '\0') continue;
      folder = home + folder.substr(1);
    }
    folders.push_back(folder);
  }
  return folders;
}

Arrow theme_arrow(const char* theme, int size, const std::vector<std::string>& folders) {
  std::set<std::string> seen;
  return search(theme != nullptr && *theme != '\0' ? theme : "default", size, folders, seen, 0);
}

Arrow plain_arrow(int block) {
  Arrow arrow;
  const int columns = static_cast<int>(std::strlen(PLAIN[0]));
  const int rows = static_cast<int>(std::size(PLAIN));
  arrow.width = columns * block;
  arrow.height = rows * block;
  arrow.argb.resize(static_cast<std::size_t>(arrow.width) * arrow.height);
  for (int y = 0; y < arrow.height; ++y) {
    for (int x = 0; x < arrow.width; ++x) {
      const char dot = PLAIN[y / block][x / block];
      arrow.argb[static_cast<std::size_t>(y) * arrow.width + x] = dot == 'X'   ? 0xFF000000
                                                                  : dot == '.' ? 0xFFFFFFFF
                                                                               : 0;
    }
  }
  return arrow;
}

}  // namespace screen::native::wayland
