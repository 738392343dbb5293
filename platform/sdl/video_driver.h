// Which SDL video driver the window opens on: a real display only.
#pragma once

#include <SDL.h>

namespace screen::sdl {

// Starts SDL's video on a driver that shows the window to somebody. False,
// with whatever SDL began on the way shut down again, when there is none,
// and before SDL starts at all when the memory it takes cannot be had.
bool start_video();

// The scale the display under `window` asks of programs that draw at its own
// pixels (Windows' 125 %, 150 %, 200 %: device pixels per pixel of a 96 dpi
// display), for the window to size itself by (desktop::window_size). 0 where
// the desktop scales windows itself and their size is left to it.
double display_scale(SDL_Window* window);

}  // namespace screen::sdl
