// The X11 pieces the backend holds through pointers, as empty classes for a
// build without X11 (Windows): never made there, but the pointers' owners
// still need complete types to be destroyed.
#pragma once

namespace screen::sdl {

class WmFullScreenWatch {};

namespace x11 {
class SocketWait {};
class XWindow {};
}  // namespace x11

}  // namespace screen::sdl
