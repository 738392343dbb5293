// The display systems' table and the rules that pick from it.
#include "linux/display_choice.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace screen::native {
namespace {

bool set(const char* value) { return value != nullptr && *value != '\0'; }

// Wayland: the socket WAYLAND_DISPLAY names, else the compositor's default
// one (wayland-0) in the runtime folder. An X11 session that names no
// compositor is not one: a wayland-0 there is a leftover of an earlier
// session, or a compositor the player did not ask for.
bool wayland_offered(const Session& session) {
  if (set(session.wayland_display)) return true;
  return !(session.session_type != nullptr && std::strcmp(session.session_type, "x11") == 0);
}

// X11: the server DISPLAY names.
bool x11_offered(const Session& session) { return set(session.display); }

struct Entry {
  DisplaySystem system;
  const char* name;  // as UPSWING_DISPLAY spells it
  bool (*offered)(const Session&);
};

// The order tried when the player names none.
constexpr Entry SYSTEMS[] = {
    {DisplaySystem::WAYLAND, "wayland", &wayland_offered},
    {DisplaySystem::X11, "x11", &x11_offered},
};

std::string bad_value(const char* value) {
  std::string choices;
  for (const Entry& e : SYSTEMS) {
    if (!choices.empty()) choices += " or ";
    choices += e.name;
  }
  return std::string("UPSWING_DISPLAY is \"") + value + "\": it names the display system to use, " +
         choices + " (unset, the first that answers)";
}

}  // namespace

Session this_session() {
  Session session;
  session.upswing_display = std::getenv("UPSWING_DISPLAY");
  session.wayland_display = std::getenv("WAYLAND_DISPLAY");
  session.session_type = std::getenv("XDG_SESSION_TYPE");
  session.display = std::getenv("DISPLAY");
  return session;
}

DisplayChoice choose_displays(const Session& session) {
  DisplayChoice choice;
  if (set(session.upswing_display)) {
    for (const Entry& e : SYSTEMS) {
      // "X11" is meant as much as "x11".
      if (strcasecmp(session.upswing_display, e.name) == 0) {
        choice.order.push_back(e.system);
        return choice;
      }
    }
    choice.error = bad_value(session.upswing_display);
    return choice;
  }
  for (const Entry& e : SYSTEMS) {
    if (e.offered(session)) choice.order.push_back(e.system);
  }
  return choice;
}

}  // namespace screen::native
