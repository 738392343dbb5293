// The desktop's arrow for the title bar we draw: the one "left_ptr" image of
// the cursor theme, read from that cursor's own file. Loading the whole theme
// (libwayland-cursor's way) opened some 270 files and kept a pool of more
// than a megabyte for the one arrow the bar shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace screen::native::wayland {

struct Arrow {
  int width = 0;  // 0: none found
  int height = 0;
  int hot_x = 0;
  int hot_y = 0;
  std::vector<std::uint32_t> argb;  // premultiplied ARGB, row after row
};

// The folders cursor themes are looked for in, as libXcursor looks:
// XCURSOR_PATH, else the user's and the system's icon folders.
std::vector<std::string> cursor_folders();

// The arrow of `theme` ("default" for nullptr or ""), or of the themes it
// inherits (index.theme's Inherits), in the first of `folders` that has it,
// at the size nearest `size` pixels; width 0 where no theme has one.
Arrow theme_arrow(const char* theme, int size, const std::vector<std::string>& folders);

// A plain black arrow edged in white, `block` device pixels a dot, for a
// desktop without a cursor theme.
Arrow plain_arrow(int block);

}  // namespace screen::native::wayland
