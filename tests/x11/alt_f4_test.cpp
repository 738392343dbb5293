// Which close requests the backend takes for Alt+F4 (swallowed) and which for
// the close button (queued as "255 k").
#include <gtest/gtest.h>

#include "desktop/alt_f4.h"

namespace {

using screen::desktop::AltF4Watch;

constexpr bool ALT = true;
constexpr bool OTHER = false;
constexpr std::uint32_t SOON = AltF4Watch::WINDOW_MS - 1;

TEST(AltF4Watch, CloseRequestWhileAltIsDownIsAltF4) {
  AltF4Watch watch;
  watch.key_down(ALT, false, true, 1000);
  EXPECT_TRUE(watch.close_is_alt_f4(true, 1010));
  // That Alt going up afterwards is no second Alt+F4: the button right
  // after it is the button.
  watch.key_up(ALT, 1030);
  EXPECT_FALSE(watch.close_is_alt_f4(false, 1040));
}

TEST(AltF4Watch, CloseRequestJustAfterALoneAltTapIsAltF4) {
  // A slow window manager: our Alt went up before its request arrived.
  AltF4Watch watch;
  watch.key_down(ALT, false, true, 1000);
  watch.key_up(ALT, 1020);
  EXPECT_TRUE(watch.close_is_alt_f4(false, 1020 + SOON));
  // The tap is spent: a second request is the close button's.
  EXPECT_FALSE(watch.close_is_alt_f4(false, 1030));
}

TEST(AltF4Watch, AltF4SeenAsKeysSwallowsTheCloseThatFollows) {
  AltF4Watch watch;
  watch.key_down(ALT, false, true, 1000);
  watch.key_down(OTHER, true, true, 1010);  // F4 with Alt held reached us
  watch.key_up(OTHER, 1050);
  watch.key_up(ALT, 1060);
  EXPECT_TRUE(watch.close_is_alt_f4(false, 1010 + SOON));
}

TEST(AltF4Watch, TheCloseButtonIsNotAltF4) {
  struct Case {
    const char* what;
    void (*before)(AltF4Watch&);
    std::uint32_t close_at;
  };
  const Case cases[] = {
      {"nothing pressed", [](AltF4Watch&) {}, 5000},
      {"an Alt tap long ago",
       [](AltF4Watch& w) {
         w.key_down(ALT, false, true, 1000);
         w.key_up(ALT, 1020);
       },
       1020 + AltF4Watch::WINDOW_MS},
      {"Alt+Tab, then the button",
       [](AltF4Watch& w) {
         w.key_down(ALT, false, true, 1000);
         w.key_down(OTHER, false, true, 1010);
         w.key_up(OTHER, 1020);
         w.key_up(ALT, 1030);
       },
       1040},
      {"an Alt+F4 long ago",
       [](AltF4Watch& w) {
         w.key_down(ALT, false, true, 1000);
         w.key_down(OTHER, true, true, 1010);
         w.key_up(ALT, 1030);
       },
       1010 + AltF4Watch::WINDOW_MS},
      {"F4 without Alt",
       [](AltF4Watch& w) {
         w.key_down(OTHER, true, false, 1000);
         w.key_up(OTHER, 1010);
       },
       1020},
  };
  for (const Case& c : cases) {
    AltF4Watch watch;
    c.before(watch);
    EXPECT_FALSE(watch.close_is_alt_f4(false, c.close_at)) << c.what;
  }
}

}  // namespace
