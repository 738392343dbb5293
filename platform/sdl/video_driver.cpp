// Choosing SDL's video driver from what the environment names.
#include "sdl/video_driver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace screen::sdl {
namespace {

// Video drivers that open without showing anything to anybody.
bool is_invisible_driver(const char* name) {
  return name == nullptr || std::strcmp(name, "dummy") == 0 ||
         std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "evdev") == 0;
}

// Starts SDL's video on a real display. SDL's own search would also knock on
// a Wayland socket nobody announced (and libwayland complains on stderr), so
// the candidates are the desktops the environment names, then the console's
// full-screen device; a driver the user names is taken as it is.
bool init_video() {
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  if (wanted != nullptr && *wanted != '\0') return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  const bool x11 = named("DISPLAY");
  const bool wayland = named("WAYLAND_DISPLAY") || named("WAYLAND_SOCKET");
  for (const char* driver : {x11 ? "x11" : nullptr, wayland ? "wayland" : nullptr, "kmsdrm"}) {
    if (driver == nullptr) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  }
  return false;
}

}  // namespace

bool start_video() {
  if (!init_video()) {
    SDL_Quit();  // whatever SDL began on the way (its event queue, D-Bus)
    return false;
  }
  if (is_invisible_driver(SDL_GetCurrentVideoDriver())) {
    SDL_Quit();
    return false;
  }
  return true;
}

}  // namespace screen::sdl
