// Whether the Wayland compositor the environment names offers a seat. SDL's
// Wayland driver sets up its pointer through the seat without checking that
// there is one, and crashes under a compositor that has none (a headless
// one), so it is not started there.
#pragma once

namespace screen::sdl {

// Connects to the compositor once, lists its globals and disconnects. False
// also when libwayland-client is missing or no compositor answers.
bool wayland_has_seat();

}  // namespace screen::sdl
