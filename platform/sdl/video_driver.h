// Which SDL video driver the window opens on: a real display only.
#pragma once

namespace screen::sdl {

// Starts SDL's video on a driver that shows the window to somebody. False,
// with whatever SDL began on the way shut down again, when there is none.
bool start_video();

}  // namespace screen::sdl
