// Who the program is on the desktop: the window class, icon and program name
// main() hands over before run_platform(), and the caption made of the name.
#pragma once

#include <cstdint>
#include <string>

namespace screen::desktop {

struct Icon {
  const std::uint8_t* rgba = nullptr;  // nullptr: none registered
  int width = 0;
  int height = 0;
};

// The registered app id, or "" for none.
const char* app_id();
Icon window_icon();

// The name the program was started by (argv[0]), or the executable's when it
// was started without one, with neither its folder nor its last extension.
std::string caption();

}  // namespace screen::desktop
