// Starting SDL's video on Windows, in place of linux/video_driver.cpp's choice
// among the Unix desktops: SDL's own driver, asked to leave Alt+F4 alone and
// to draw the window at the display's own pixels; and the display's scale,
// which the window then follows itself.
#include "sdl/video_driver.h"

#include <SDL.h>

#include <cstring>

namespace screen::sdl {

bool start_video() {
  // SDL would turn Alt+F4 into the same close event as the close button; the
  // game must ignore the one and queue a key for the other.
  SDL_SetHint(SDL_HINT_WINDOWS_NO_CLOSE_ON_ALT_F4, "1");
  // A program that does not say it knows the display's scale is drawn by
  // Windows at 96 dpi and stretched, blurring the pixels: the window's sizes
  // are the display's own pixels, and the window takes a whole multiple of
  // the page by the display's scale (window.cpp). The manifest says so too;
  // SDL's own DPI scaling stays off, so that no size is rounded for us.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SDL_Quit();
    return false;
  }
  // SDL_VIDEODRIVER may name one that shows nobody anything (dummy, offscreen).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "windows") != 0) {
    SDL_Quit();
    return false;
  }
  return true;
}

// Windows' scale for the monitor: its DPI over the 96 of 100 %.
double display_scale(SDL_Window* window) {
  constexpr double UNSCALED_DPI = 96;
  const int display = SDL_GetWindowDisplayIndex(window);
  float dpi = 0;
  if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0) return 1;
  return dpi / UNSCALED_DPI;
}

}  // namespace screen::sdl
