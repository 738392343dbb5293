// The hold rule of core::Keyboard: a key is down while any source holds it,
// and what the focus coming and going does to each source's holds.
// Each case is a run of steps on Space, with what Space reads after each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"

namespace {

using screen::core::controller;
using screen::core::Keyboard;
using screen::core::KEYBOARD;
using screen::core::pointer;
using screen::core::Source;

// All the table's cases act on this one key, so the steps need no key of their own; the tests on
// new presses and on a source gone add Escape.
constexpr int SPACE = screen::SCAN_SPACE;

// One call on the keyboard and the reading expected straight after it. Holds carry over from step
// to step, so the order within a case matters.
struct Step {
  enum class Op { PRESS, RELEASE, RELEASE_ALL, SOURCE_GONE, FOCUS_LOST, FOCUS_GAINED } op;
  // Read only for PRESS, RELEASE and SOURCE_GONE. RELEASE_ALL and the two focus steps act on the
  // whole keyboard, and the KEYBOARD written in their rows merely fills the field.
  Source source;
  bool held_after;
};
using Op = Step::Op;

struct Case {
  std::string name;
  std::vector<Step> steps;
};

// Without the focus the three kinds of source differ. A keyboard press reads held at once but is
// dropped when the focus comes; a pointer press reads held at once and stays; a controller press
// reads up until the focus comes, then held. So a controller pressed, focus lost, focus gained
// gives true, false, true with no second press, while the keyboard gives true, false, false.
const Case CASES[] = {
    {"two sources together, the last up lets go",
     {{Op::PRESS, KEYBOARD, true},
      {Op::PRESS, controller(0), true},
      {Op::RELEASE, KEYBOARD, true},
      {Op::RELEASE, controller(0), false}}},
    {"the keyboard's repeats are one hold",
     {{Op::PRESS, KEYBOARD, true}, {Op::PRESS, KEYBOARD, true}, {Op::RELEASE, KEYBOARD, false}}},
    {"two controllers on the same key",
     {{Op::PRESS, controller(0), true},
      {Op::PRESS, controller(1), true},
      {Op::RELEASE, controller(1), true},
      {Op::RELEASE, controller(0), false}}},
    {"two touches at once",
     {{Op::PRESS, pointer(1), true},
      {Op::PRESS, pointer(2), true},
      {Op::RELEASE, pointer(1), true},
      {Op::RELEASE, pointer(2), false}}},
    {"a pointer and a controller of the same id are two sources",
     {{Op::PRESS, pointer(0), true},
      {Op::PRESS, controller(0), true},
      {Op::RELEASE, pointer(0), true},
      {Op::RELEASE, controller(0), false}}},
    {"a source released that never pressed changes nothing",
     {{Op::RELEASE, pointer(0), false},
      {Op::PRESS, KEYBOARD, true},
      {Op::RELEASE, controller(3), true},
      {Op::RELEASE, pointer(0), true},
      {Op::RELEASE, KEYBOARD, false}}},
    {"release_all lets go of every hold, and a later press holds again",
     {{Op::PRESS, KEYBOARD, true},
      {Op::PRESS, controller(0), true},
      {Op::RELEASE_ALL, KEYBOARD, false},
      {Op::RELEASE, controller(0), false},
      {Op::PRESS, controller(0), true}}},
    {"focus lost lets go of the keyboard and the pointers for good",
     {{Op::PRESS, KEYBOARD, true},
      {Op::PRESS, pointer(0), true},
      {Op::FOCUS_LOST, KEYBOARD, false},
      {Op::FOCUS_GAINED, KEYBOARD, false}}},
    {"the click that focuses the window holds through the focus",
     {{Op::FOCUS_LOST, KEYBOARD, false},
      {Op::PRESS, pointer(0), true},
      {Op::FOCUS_GAINED, KEYBOARD, true},
      {Op::RELEASE, pointer(0), false}}},
    {"a key the keyboard held for another window is let go of at the focus",
     {{Op::FOCUS_LOST, KEYBOARD, false},
      {Op::PRESS, KEYBOARD, true},
      {Op::FOCUS_GAINED, KEYBOARD, false}}},
    {"a controller still down holds again once the focus is back",
     {{Op::PRESS, controller(0), true},
      {Op::FOCUS_LOST, KEYBOARD, false},
      {Op::FOCUS_GAINED, KEYBOARD, true},
      {Op::RELEASE, controller(0), false}}},
    {"a controller let go of while the focus is elsewhere stays up",
     {{Op::PRESS, controller(0), true},
      {Op::FOCUS_LOST, KEYBOARD, false},
      {Op::RELEASE, controller(0), false},
      {Op::FOCUS_GAINED, KEYBOARD, false}}},
    {"a controller pressed while the focus is elsewhere holds once it is back",
     {{Op::FOCUS_LOST, KEYBOARD, false},
      {Op::PRESS, controller(0), false},
      {Op::SOURCE_GONE, controller(1), false},
      {Op::FOCUS_GAINED, KEYBOARD, true}}},
    {"a controller pulled out while the focus is elsewhere holds nothing after",
     {{Op::PRESS, controller(0), true},
      {Op::FOCUS_LOST, KEYBOARD, false},
      {Op::SOURCE_GONE, controller(0), false},
      {Op::FOCUS_GAINED, KEYBOARD, false}}},
    {"a controller gone lets go of its hold only",
     {{Op::PRESS, controller(0), true},
      {Op::PRESS, controller(1), true},
      {Op::SOURCE_GONE, controller(0), true},
      {Op::SOURCE_GONE, controller(1), false},
      {Op::SOURCE_GONE, controller(2), false}}},
};

TEST(HoldRule, SpaceReadsHeldWhileAnySourceHoldsIt) {
  for (const Case& c : CASES) {
    // A new keyboard for each case, so no hold or lost focus leaks into the next one. It starts
    // with the focus: a controller's first press reads held in cases that have no focus step.
    Keyboard keyboard;
    int index = 0;
    for (const Step& step : c.steps) {
      switch (step.op) {
        case Op::PRESS:
          keyboard.press(SPACE, step.source);
          break;
        case Op::RELEASE:
          keyboard.release(SPACE, step.source);
          break;
        case Op::RELEASE_ALL:
          keyboard.release_all();
          break;
        case Op::SOURCE_GONE:
          // With a source, release_all drops that source's holds alone; the call without one above
          // drops everybody's.
          keyboard.release_all(step.source);
          break;
        case Op::FOCUS_LOST:
        case Op::FOCUS_GAINED:
          keyboard.focus(step.op == Op::FOCUS_GAINED);
          break;
      }
      // Checked after every step, not just at the end, so a wrong reading in the middle cannot be
      // hidden by later steps. The index counts from 0, as the steps stand in the table.
      EXPECT_EQ(keyboard.held(SPACE), step.held_after) << c.name << ", step " << index;
      ++index;
    }
  }
}

// A backend queues a button's character on a new press only; the keyboard
// queues on every repeat itself.
TEST(HoldRule, PressSaysWhetherTheHoldIsNew) {
  Keyboard keyboard;
  EXPECT_TRUE(keyboard.press(SPACE, controller(0)));
  EXPECT_FALSE(keyboard.press(SPACE, controller(0)));
  // New is judged by source, not by key: Space is already down through controller 0, yet this is
  // controller 1's first press.
  EXPECT_TRUE(keyboard.press(SPACE, controller(1)));
  EXPECT_TRUE(keyboard.press(screen::SCAN_ESC, controller(0)));
  keyboard.release(SPACE, controller(0));
  // New again because controller 0 let go, even though controller 1 has held Space throughout.
  EXPECT_TRUE(keyboard.press(SPACE, controller(0)));
  // The nearest codes on either side of 0 to 255 are refused, and report no new hold.
  for (int outside : {-1, 256}) EXPECT_FALSE(keyboard.press(outside, KEYBOARD)) << outside;

  // Pressed while the focus is elsewhere, a controller types nothing, now
  // or when the focus returns; the pointer's click does.
  keyboard.focus(false);
  // Controller 2 has not pressed before, so the false comes from the missing focus and not from an
  // earlier hold.
  EXPECT_FALSE(keyboard.press(SPACE, controller(2)));
  EXPECT_TRUE(keyboard.press(SPACE, pointer(0)));
  keyboard.focus(true);
  EXPECT_FALSE(keyboard.press(SPACE, controller(2))) << "its hold came back, not a new one";
}

// One source holding two keys: gone, it lets go of both and of nothing else.
TEST(HoldRule, SourceGoneLetsGoOfEveryKeyItHeld) {
  Keyboard keyboard;
  keyboard.press(SPACE, controller(0));
  keyboard.press(screen::SCAN_ESC, controller(0));
  // Escape now has two holders and Space one, so dropping the controller must free Space but leave
  // Escape down.
  keyboard.press(screen::SCAN_ESC, KEYBOARD);
  keyboard.release_all(controller(0));
  EXPECT_FALSE(keyboard.held(SPACE));
  EXPECT_TRUE(keyboard.held(screen::SCAN_ESC));
}

}  // namespace
