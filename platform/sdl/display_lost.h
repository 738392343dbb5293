// What happens when the X server goes away under a running game.
#pragma once

namespace screen::sdl {

// Exit status of a program whose display went away.
constexpr int DISPLAY_LOST_STATUS = 1;

// Call once the X11 video driver is up: a lost X connection then ends the
// process at once with DISPLAY_LOST_STATUS. (Xlib's own handler would call
// exit() and run static destructors under the still-running game thread.)
// Does nothing when Xlib is not loaded.
void end_process_when_display_lost();

}  // namespace screen::sdl
