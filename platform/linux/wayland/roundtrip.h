// A round trip to the compositor with a deadline: libwayland's own waits
// without limit, and a compositor that took the connection but never answers
// (a stopped session, a frozen compositor) would hold the program for good.
#pragma once

#include <chrono>

struct wl_display;

namespace screen::native::wayland {

// Sends what is queued and serves the connection's events until the
// compositor has answered all of it; false when the connection fails or no
// answer came by `deadline`.
bool roundtrip(wl_display* display, std::chrono::steady_clock::time_point deadline);

}  // namespace screen::native::wayland
