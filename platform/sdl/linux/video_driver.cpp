// Choosing SDL's video driver from what the environment names.
#include "sdl/video_driver.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "desktop/headroom.h"

#if UPSWING_X11
#include <optional>

#include "desktop/frame.h"
#include "sdl/linux/x11/display_probe.h"
#include "sdl/linux/x11/xlib.h"
#endif
#if UPSWING_WAYLAND
#include "sdl/linux/wayland/seat.h"
#endif

namespace screen::sdl {
namespace {

// Video drivers that open without showing anything to anybody.
bool is_invisible_driver(const char* name) {
  return name == nullptr || std::strcmp(name, "dummy") == 0 ||
         std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "evdev") == 0;
}

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

#if UPSWING_X11
// Xlib lost the display: while SDL was still setting it up (the server went
// away, or the process ran out of memory mid-request) the screen did not
// open; with the window up the process ends (desktop/frame.h).
[[noreturn]] int display_lost(void*) { desktop::display_lost(); }

// An X server must take us (XCB and Xlib complain on stderr when it
// refuses), and Xlib is loaded first with quiet handlers of ours.
bool x11_ready(const x11::DisplayProbe& probe) {
  if (!probe.accepts()) return false;
  // SDL asks for RANDR without checking that it is there; and through RANDR
  // it lists every screen's outputs but places a window by its position
  // alone, which lands it on screen 0. Without RANDR SDL sees only the
  // screen DISPLAY names.
  if (!probe.randr() || probe.screen() != 0) SDL_SetHint("SDL_VIDEO_X11_XRANDR", "0");
  // Without our handlers a display lost while SDL opens would end us through
  // Xlib's exit(), under the running game thread: no X11 then.
  return x11::preload_xlib(&display_lost);
}
#endif

// Starts one of SDL's video drivers where it can work: X11 as x11_ready()
// says, Wayland only with a seat (SDL's driver crashes without one).
bool start_driver(const char* driver) {
#if UPSWING_X11
  // Connected until SDL is (see DisplayProbe).
  std::optional<x11::DisplayProbe> probe;
  if (std::strcmp(driver, "x11") == 0 && !x11_ready(probe.emplace())) return false;
#endif
#if UPSWING_WAYLAND
  if (std::strcmp(driver, "wayland") == 0 && !wayland_has_seat()) return false;
#endif
  // Over SDL_VIDEODRIVER too, which SDL would otherwise read in its place.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Starts SDL's video on a real display. SDL's own search would also knock on
// a Wayland socket nobody announced (and libwayland complains on stderr), so
// the candidates are the desktops the environment names, then the console's
// full-screen device. A driver the user names is taken as it is, but for
// Wayland without a seat, where X11 stands in when there is a DISPLAY.
bool init_video() {
  const bool x11 = named("DISPLAY");
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  if (wanted != nullptr && *wanted != '\0') {
    if (std::strcmp(wanted, "wayland") == 0) {
      return start_driver("wayland") || (x11 && start_driver("x11"));
    }
    if (std::strcmp(wanted, "x11") == 0) return start_driver("x11");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  const bool wayland = named("WAYLAND_DISPLAY") || named("WAYLAND_SOCKET");
  for (const char* driver : {x11 ? "x11" : nullptr, wayland ? "wayland" : nullptr, "kmsdrm"}) {
    if (driver != nullptr && start_driver(driver)) return true;
  }
  return false;
}

}  // namespace

bool start_video() {
  if (!desktop::address_space_for(desktop::WINDOW_START_BYTES)) return false;
  if (!init_video()) {
    SDL_Quit();  // whatever SDL began on the way (its event queue, D-Bus)
    return false;
  }
  if (is_invisible_driver(SDL_GetCurrentVideoDriver())) {
    SDL_Quit();
    return false;
  }
  return true;
}

// X11 and Wayland scale windows themselves (or not at all): SDL's size is theirs.
double display_scale(SDL_Window*) { return 0; }

}  // namespace screen::sdl
