// Who the program is on the desktop: the window class and icon main() hands
// over before run_platform(), and the caption taken from the executable.
#pragma once

#include <cstdint>
#include <string>

namespace screen::sdl {

struct Icon {
  const std::uint8_t* rgba = nullptr;  // nullptr: none registered
  int width = 0;
  int height = 0;
};

// The registered app id, or "" for none.
const char* app_id();
Icon window_icon();

// The executable's file name without its folder and last extension.
std::string caption();

}  // namespace screen::sdl
