// Which display systems the native window tries, in order: one table
// (Wayland, then X11), what of the session's environment leaves one out, and
// the one variable with which a player names the system to use.
#pragma once

#include <string>
#include <vector>

namespace screen::native {

enum class DisplaySystem { WAYLAND, X11 };

// What the environment says of the session; nullptr for a variable unset.
struct Session {
  // UPSWING_DISPLAY=wayland or x11: that system alone, whatever the session
  // says; unset or empty: the table.
  const char* upswing_display = nullptr;
  const char* wayland_display = nullptr;  // WAYLAND_DISPLAY
  const char* session_type = nullptr;     // XDG_SESSION_TYPE
  const char* display = nullptr;          // DISPLAY
};

// The session this process runs in, from its environment.
Session this_session();

struct DisplayChoice {
  std::vector<DisplaySystem> order;  // to try in turn
  std::string error;                 // a bad UPSWING_DISPLAY, said in one line; order empty
};

DisplayChoice choose_displays(const Session& session);

}  // namespace screen::native
