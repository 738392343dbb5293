// The mouse and game controllers as the one button, driven through SDL's own
// event path: controllers are SDL virtual joysticks (no device needed),
// plugged in after the controllers were started, as a player would.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "platform/screen.h"
#include "sdl/one_button.h"

namespace {

using screen::sdl::OneButton;

constexpr int SPACE = screen::SCAN_SPACE, ESC = screen::SCAN_ESC;

class OneButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::core::reset_core();
    button_.start_controllers();
    ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << SDL_GetError();
  }
  void TearDown() override {
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
      if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    }
    deliver();
    button_.stop();
    SDL_Quit();
    screen::core::reset_core();
  }

  // Everything SDL has to say, handed over as the window does.
  void deliver() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      button_.handle(event);
    }
  }

  // A controller plugged in and seen by the one button; its joystick.
  SDL_Joystick* plug_in() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    deliver();
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  }
  void unplug(SDL_Joystick* pad) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    deliver();
  }
  void set(SDL_Joystick* pad, SDL_GameControllerButton button, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0), 0) << SDL_GetError();
    deliver();
  }
  void mouse(Uint8 button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
    deliver();
  }

  static bool held(int code) { return screen::key_held(code) != 0; }
  static std::vector<std::string> queued() {
    std::vector<std::string> keys;
    for (std::string key; !(key = screen::take_key()).empty();) keys.push_back(key);
    return keys;
  }
  // The Space bar let go of, as the window reports it.
  static void keyboard_release(int code) {
    std::lock_guard<std::mutex> guard(screen::core::lock());
    screen::core::keyboard().release(code, screen::core::KEYBOARD);
  }
  // What the window does on a focus change.
  static void focus(bool gained) {
    std::lock_guard<std::mutex> guard(screen::core::lock());
    screen::core::keyboard().focus(gained);
  }

  OneButton button_;
};

using Keys = std::vector<std::string>;

TEST_F(OneButtonTest, SouthButtonActsAsSpaceAndBackAsEsc) {
  SDL_Joystick* pad = plug_in();
  ASSERT_NE(pad, nullptr);
  set(pad, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(held(SPACE));
  EXPECT_EQ(queued(), Keys{" "});
  set(pad, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_FALSE(held(SPACE));
  EXPECT_EQ(queued(), Keys{}) << "a release types nothing";

  set(pad, SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_TRUE(held(ESC));
  EXPECT_EQ(queued(), Keys{"\x1b"});
  set(pad, SDL_CONTROLLER_BUTTON_BACK, false);
  EXPECT_FALSE(held(ESC));

  for (auto other : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_START,
                     SDL_CONTROLLER_BUTTON_DPAD_UP}) {
    set(pad, other, true);
    set(pad, other, false);
  }
  for (int code = 0; code < 256; ++code) EXPECT_FALSE(held(code)) << code;
  EXPECT_EQ(queued(), Keys{}) << "other buttons do nothing";
}

TEST_F(OneButtonTest, LeftMouseButtonActsAsSpaceOthersDoNothing) {
  mouse(SDL_BUTTON_RIGHT, true);
  mouse(SDL_BUTTON_MIDDLE, true);
  EXPECT_FALSE(held(SPACE));
  mouse(SDL_BUTTON_LEFT, true);
  EXPECT_TRUE(held(SPACE));
  mouse(SDL_BUTTON_RIGHT, false);
  EXPECT_TRUE(held(SPACE));
  mouse(SDL_BUTTON_LEFT, false);
  EXPECT_FALSE(held(SPACE));
  EXPECT_EQ(queued(), Keys{" "});
}

// Space is held while anything holds it, whichever lets go first.
TEST_F(OneButtonTest, SeveralControllersAndTheMouseHoldSpaceTogether) {
  SDL_Joystick* first = plug_in();
  SDL_Joystick* second = plug_in();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  set(first, SDL_CONTROLLER_BUTTON_A, true);
  set(second, SDL_CONTROLLER_BUTTON_A, true);
  mouse(SDL_BUTTON_LEFT, true);
  EXPECT_EQ(queued(), (Keys{" ", " ", " "})) << "each press types one Space";
  keyboard_release(SPACE);
  EXPECT_TRUE(held(SPACE)) << "the keyboard's own release must not let go";
  set(first, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_TRUE(held(SPACE));
  mouse(SDL_BUTTON_LEFT, false);
  EXPECT_TRUE(held(SPACE));
  set(second, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_FALSE(held(SPACE));
}

TEST_F(OneButtonTest, ControllerUnpluggedWhileHeldReleasesItsKeys) {
  SDL_Joystick* pad = plug_in();
  ASSERT_NE(pad, nullptr);
  set(pad, SDL_CONTROLLER_BUTTON_A, true);
  set(pad, SDL_CONTROLLER_BUTTON_BACK, true);
  ASSERT_TRUE(held(SPACE) && held(ESC));
  unplug(pad);
  EXPECT_FALSE(held(SPACE));
  EXPECT_FALSE(held(ESC));

  // Plugged in again, it is a controller like any other.
  SDL_Joystick* again = plug_in();
  ASSERT_NE(again, nullptr);
  queued();
  set(again, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(held(SPACE));
  EXPECT_EQ(queued(), Keys{" "});

  // A device torn out mid-report says only that it is gone: no releases.
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  gone.cdevice.which = SDL_JoystickInstanceID(again);
  SDL_PushEvent(&gone);
  deliver();
  EXPECT_FALSE(held(SPACE));
}

// The click that focuses the window comes before the focus: the click still
// holds Space. Losing the focus ends the charge as it does for the keyboard.
TEST_F(OneButtonTest, FocusGainedKeepsTheClickFocusLostEndsIt) {
  focus(false);
  mouse(SDL_BUTTON_LEFT, true);
  focus(true);
  EXPECT_TRUE(held(SPACE));
  focus(false);
  EXPECT_FALSE(held(SPACE));
  mouse(SDL_BUTTON_LEFT, false);
  mouse(SDL_BUTTON_LEFT, true);
  EXPECT_TRUE(held(SPACE)) << "the next click counts again";
}

// A controller's Back held through a focus change holds Esc again once the
// focus is back, without typing a second Esc.
TEST_F(OneButtonTest, ControllerStillDownHoldsAgainWhenTheFocusReturns) {
  SDL_Joystick* pad = plug_in();
  ASSERT_NE(pad, nullptr);
  set(pad, SDL_CONTROLLER_BUTTON_BACK, true);
  focus(false);
  EXPECT_FALSE(held(ESC));
  focus(true);
  EXPECT_TRUE(held(ESC));
  EXPECT_EQ(queued(), Keys{"\x1b"});
  set(pad, SDL_CONTROLLER_BUTTON_BACK, false);
  EXPECT_FALSE(held(ESC));
}

}  // namespace
