// What the X display named by DISPLAY will let us do, found out before SDL's
// X11 driver connects: Xlib writes on stderr when a server refuses the client
// and when an extension it is asked about is missing, so SDL is only sent to
// a server that takes us, and with Xlib's extension complaints silenced.
#pragma once

namespace screen::sdl::x11 {

struct DisplayProbe {
  bool accepts = false;  // the server takes our connection
  bool randr = false;    // and has the RANDR extension SDL asks about
  int screen = 0;        // the screen DISPLAY names (":0.1" is screen 1)
};

// Connects once through XCB (which complains to nobody) and disconnects.
DisplayProbe probe_display();

// Loads Xlib and its extension library ahead of SDL (SDL then finds them
// loaded) and gives them handlers of ours: missing extensions are not
// reported on stderr, and a connection lost at any time calls
// `display_lost`, which must not return. False when Xlib is not there.
bool preload_xlib(void (*display_lost)());

}  // namespace screen::sdl::x11
