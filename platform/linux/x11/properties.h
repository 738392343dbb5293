// What the X window tells the window manager about itself: its names,
// class, process, protocols, decorations and icon (ICCCM and EWMH).
#pragma once

#include <xcb/xcb.h>

#include <string>

#include "linux/display.h"
#include "linux/x11/connection.h"

namespace screen::native::x11 {

// WM_NAME's bytes for a UTF-8 caption: Latin-1 (type STRING) where every
// character has a Latin-1 form, else compound text, whose UTF-8 segment
// carries any character.
struct LegacyText {
  bool latin1 = true;  // STRING, else COMPOUND_TEXT
  std::string bytes;
};
LegacyText legacy_text(const std::string& utf8);

// The window's names, class, process and protocols, its Motif hints (a
// fixed frame: no sizing border, but minimise and maximise), its position
// and its wish for the keyboard focus. Before the window is mapped.
void describe_window(const Connection& x, xcb_window_t window, const Identity& who, int left,
                     int top);

// _NET_WM_ICON from square RGBA pixels.
void set_icon(const Connection& x, xcb_window_t window, const std::uint8_t* rgba, int size);

}  // namespace screen::native::x11
