// The few Xlib calls the backend makes itself, found in the copy of Xlib
// that SDL has loaded (so the backend links to nothing but SDL). They are
// looked up once, at the first call: Xlib is loaded by then (preload_xlib(),
// or SDL's X11 driver) or not at all.
#pragma once

#include <string>

namespace screen::sdl::xlib {

// Call once the X11 video driver is up: a lost X connection then ends the
// process at once (desktop::display_lost()). (Xlib's own handler would call
// exit() and run static destructors under the still-running game thread.)
// Does nothing when Xlib is not loaded.
void end_process_when_display_lost();
// Gives Xlib this handler for a lost connection; false (and nothing set)
// when Xlib is not loaded.
bool set_io_error_handler(int (*handler)(void* display));

// The display's connection: its socket, and how many events Xlib has read
// and not yet handed out (no I/O). Both are of use only with Xlib loaded (see
// loaded()); without it they answer -1 and 0.
bool loaded();
int connection_fd(void* display);
int events_already_queued(void* display);

// The atom of this name on the display (0 when Xlib is not loaded).
unsigned long atom(void* display, const char* name);
// Whether the window's _NET_WM_STATE lists `state`.
bool window_state_has(void* display, unsigned long window, unsigned long state);

// The window's size as the server has it; false when Xlib is not loaded or
// the request fails.
bool window_size(void* display, unsigned long window, int& width, int& height);
// Sets WM_NAME from UTF-8 text as Latin-1 (STRING) where the text fits it and
// compound text where it does not, as X wants it; nothing without Xlib.
void set_wm_name(void* display, unsigned long window, const std::string& utf8);

}  // namespace screen::sdl::xlib
