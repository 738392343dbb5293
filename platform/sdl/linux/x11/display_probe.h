// What the X display named by DISPLAY will let us do, found out before SDL's
// X11 driver connects: Xlib writes on stderr when a server refuses the client
// and when an extension it is asked about is missing, so SDL is only sent to
// a server that takes us, and with Xlib's extension complaints silenced.
#pragma once

namespace screen::sdl::x11 {

// Connects through XCB (which complains to nobody) and keeps the connection
// until destroyed: a server left with no client between the probe and SDL's
// own connection would reset itself and keep SDL waiting for that.
class DisplayProbe {
 public:
  DisplayProbe();
  ~DisplayProbe();
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

  bool accepts() const { return accepts_; }  // the server takes our connection
  bool randr() const { return randr_; }      // and has the RANDR extension SDL asks about
  int screen() const { return screen_; }     // the screen DISPLAY names (":0.1" is 1)

 private:
  void* library_ = nullptr;
  void* connection_ = nullptr;
  void (*disconnect_)(void*) = nullptr;
  bool accepts_ = true;  // also where XCB is missing: Xlib then finds out
  bool randr_ = true;
  int screen_ = 0;
};

// Loads Xlib and its extension library ahead of SDL (SDL then finds them
// loaded) and gives them handlers of ours: missing extensions are not
// reported on stderr, and a connection lost at any time calls
// `display_lost` (Xlib's I/O error handler), which must not return. False
// when Xlib is not there.
bool preload_xlib(int (*display_lost)(void* display));

}  // namespace screen::sdl::x11
