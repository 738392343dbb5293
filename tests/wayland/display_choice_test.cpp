// Which display systems the native window tries, from the session's
// environment and UPSWING_DISPLAY.
#include "linux/display_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using screen::native::choose_displays;
using screen::native::DisplaySystem;

constexpr DisplaySystem WAYLAND = DisplaySystem::WAYLAND;
constexpr DisplaySystem X11 = DisplaySystem::X11;

// Takes the place of the environment: a variable not in the map becomes null while one set to ""
// stays an empty string, so the tables can tell the two apart. The pointers are into the caller's
// map, which outlives the call to choose_displays.
screen::native::DisplayChoice choose(const std::map<std::string, std::string>& variables) {
  const auto value = [&variables](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found != variables.end() ? found->second.c_str() : nullptr;
  };
  screen::native::Session session;
  session.upswing_display = value("UPSWING_DISPLAY");
  session.wayland_display = value("WAYLAND_DISPLAY");
  session.session_type = value("XDG_SESSION_TYPE");
  session.display = value("DISPLAY");
  return choose_displays(session);
}

TEST(DisplayChoice, TheTableLessWhatTheSessionRulesOut) {
  // An empty DISPLAY drops X11 just as a missing one does, and an empty UPSWING_DISPLAY counts as
  // unset. A system named there is taken in capitals too, and even without its own variable: "X11"
  // gives X11 with no DISPLAY set.
  const struct {
    std::map<std::string, std::string> variables;
    std::vector<DisplaySystem> order;
  } cases[] = {
      {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}}, {WAYLAND, X11}},
      {{{"DISPLAY", ":0"}}, {WAYLAND, X11}},  // the default socket first
      {{}, {WAYLAND}},
      // An X11 session naming no compositor: a wayland-0 there is a leftover.
      {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {X11}},
      {{{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}}, {X11}},
      {{{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}},
       {WAYLAND, X11}},
      {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, {WAYLAND, X11}},
      {{{"XDG_SESSION_TYPE", "tty"}}, {WAYLAND}},
      {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ""}}, {WAYLAND}},
      // UPSWING_DISPLAY: that system alone, whatever the session says.
      {{{"UPSWING_DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":0"}}, {X11}},
      {{{"UPSWING_DISPLAY", "X11"}}, {X11}},
      {{{"UPSWING_DISPLAY", "wayland"}, {"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, {WAYLAND}},
      {{{"UPSWING_DISPLAY", "Wayland"}}, {WAYLAND}},
      {{{"UPSWING_DISPLAY", ""}, {"DISPLAY", ":0"}}, {WAYLAND, X11}},
  };
  for (const auto& c : cases) {
    // Spells the row out for the failure message, as in "DISPLAY=:0 WAYLAND_DISPLAY=wayland-1 ";
    // the map keeps the names sorted.
    std::string named;
    for (const auto& [name, value] : c.variables)
      named.append(name).append("=").append(value) += ' ';
    const auto choice = choose(c.variables);
    EXPECT_EQ(choice.order, c.order) << named;
    EXPECT_EQ(choice.error, "") << named;
  }
}

// The value must match whole: a list, a leading space or an unknown word is refused. DISPLAY is
// set so that falling back to X11 would show up as a non-empty order.
TEST(DisplayChoice, ABadValueNamesTheChoicesAndTriesNothing) {
  for (const char* bad : {"xcb", "wayland,x11", " x11", "auto"}) {
    const auto choice = choose({{"UPSWING_DISPLAY", bad}, {"DISPLAY", ":0"}});
    EXPECT_TRUE(choice.order.empty()) << bad;
    // The value is quoted back unchanged, so the stray space of " x11" stays visible in the
    // message.
    EXPECT_EQ(choice.error, std::string("UPSWING_DISPLAY is \"") + bad +
                                "\": it names the display system to use, wayland or x11 "
                                "(unset, the first that answers)");
  }
}

}  // namespace
