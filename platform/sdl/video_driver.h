// Which SDL video driver the window opens on: a real display only.
#pragma once

namespace screen::sdl {

// Starts SDL's video on a driver that shows the window to somebody. False,
// with whatever SDL began on the way shut down again, when there is none,
// and before SDL starts at all when the memory it takes cannot be had.
bool start_video();

}  // namespace screen::sdl
