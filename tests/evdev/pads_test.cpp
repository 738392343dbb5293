// The game controllers' rules on a device list of the test's own: found at
// the start and hot-plugged, several at once, pulled out while held, read
// on after the kernel dropped events, devices that are no gamepad left
// alone, and the window's focus and minimising setting the pads aside.
#include "linux/evdev/pads.h"

#include <poll.h>

#include <algorithm>

#include "core/core.h"
#include "desktop/window_input.h"
#include "fake_devices.h"

namespace {

using fake::dropped;
using fake::gone;
using fake::press;
using fake::release;
using fake::report;
using fake::synced;
using fake::synced_end;
using screen::native::evdev::Pads;
using Keys = std::vector<std::string>;

constexpr int SPACE = screen::SCAN_SPACE, ESC = screen::SCAN_ESC;

class PadsTest : public ::testing::Test {
 protected:
  void SetUp() override { screen::core::reset_core(); }
  void TearDown() override {
    pads_.reset();
    screen::core::reset_core();
  }

  // A device at `node`, not plugged in yet; a gamepad unless told.
  fake::Script& device(const std::string& node,
                       std::set<unsigned> buttons = {BTN_SOUTH, BTN_EAST, BTN_SELECT, BTN_START}) {
    fake::Script& script = world_.devices[node];
    script.buttons = std::move(buttons);
    return script;
  }
  void plugged_before_start(const std::string& node) { world_.present.push_back(node); }
  void start() {
    pads_ = std::make_unique<Pads>(std::make_unique<fake::Devices>(world_));
    pads_->start();
  }
  void plug_in(const std::string& node) { announce({true, node}); }
  void pull_out(const std::string& node) { announce({false, node}); }
  void send(const std::string& node, std::vector<fake::Read> reads) {
    fake::Script& script = world_.devices.at(node);
    script.reads.insert(script.reads.end(), reads.begin(), reads.end());
    script.ready.set();
    serve();
  }

  // What the updater does: dispatch while the pads' descriptor is readable.
  void serve() {
    pollfd ready{pads_->fd(), POLLIN, 0};
    int rounds = 0;
    while (ready.fd >= 0 && poll(&ready, 1, 0) == 1) {
      ASSERT_LT(++rounds, 10) << "the descriptor stays readable";
      pads_->dispatch();
      ready.fd = pads_->fd();
    }
  }

  static bool held(int code) { return screen::key_held(code) != 0; }
  static Keys queued() {
    Keys keys;
    for (std::string key; !(key = screen::take_key()).empty();) keys.push_back(key);
    return keys;
  }

  fake::Devices::World world_;
  std::unique_ptr<Pads> pads_;

 private:
  void announce(const fake::Devices::Change& change) {
    world_.pending.push_back(change);
    world_.ready.set();
    serve();
  }
};

// Down holds, up lets go, a press types the key once (its repeats do not),
// and no other button does anything.
TEST_F(PadsTest, SouthIsSpaceBackIsEscOtherButtonsNothing) {
  device("event3");
  plugged_before_start("event3");
  start();
  send("event3", {press(BTN_SOUTH), report(), press(BTN_SOUTH, 2), report()});
  EXPECT_TRUE(held(SPACE));
  EXPECT_EQ(queued(), Keys{" "});
  send("event3", {release(BTN_SOUTH), report()});
  EXPECT_FALSE(held(SPACE));

  send("event3", {press(BTN_SELECT), report()});
  EXPECT_TRUE(held(ESC));
  EXPECT_EQ(queued(), Keys{"\x1b"});
  send("event3", {release(BTN_SELECT), report()});
  EXPECT_FALSE(held(ESC));

  send("event3", {press(BTN_EAST), press(BTN_START), press(BTN_DPAD_UP), report()});
  for (int code = 0; code < 256; ++code) EXPECT_FALSE(held(code)) << code;
  EXPECT_EQ(queued(), Keys{});
}

// Nothing is opened before the first picture asks for it.
TEST_F(PadsTest, DevicesPluggedInBeforeTheStartAreOpenedAtIt) {
  fake::Script& pad = device("event3");
  plugged_before_start("event3");
  pads_ = std::make_unique<Pads>(std::make_unique<fake::Devices>(world_));
  EXPECT_EQ(pads_->fd(), -1);
  EXPECT_FALSE(world_.started || pad.open);
  pads_->start();
  EXPECT_TRUE(pad.open);
  EXPECT_GE(pads_->fd(), 0);
}

TEST_F(PadsTest, HotPluggedPadsHoldTheKeyTogether) {
  device("event3");
  device("event7");
  start();
  ASSERT_GE(pads_->fd(), 0) << "the hot-plugs are watched with no pad there";
  plug_in("event3");
  plug_in("event7");
  send("event3", {press(BTN_SOUTH), report()});
  send("event7", {press(BTN_SOUTH), report()});
  EXPECT_EQ(queued(), (Keys{" ", " "})) << "each pad's press types one";
  send("event3", {release(BTN_SOUTH), report()});
  EXPECT_TRUE(held(SPACE)) << "the other pad still holds it";
  send("event7", {release(BTN_SOUTH), report()});
  EXPECT_FALSE(held(SPACE));
}

// Pulled out, a pad sends no release: udev says it is gone, or a read does
// first. Either way what it held is let go of, and it is closed.
TEST_F(PadsTest, PadPulledOutWhileHeldLetsGo) {
  for (const bool udev_first : {true, false}) {
    SCOPED_TRACE(udev_first ? "udev says first" : "a read fails first");
    fake::Script& pad = device("event3");
    fake::Script& other = device("event4");
    start();
    plug_in("event3");
    plug_in("event4");
    send("event3", {press(BTN_SOUTH), press(BTN_SELECT), report()});
    send("event4", {press(BTN_SELECT), report()});
    if (udev_first) {
      pull_out("event3");
    } else {
      send("event3", {gone()});
      pull_out("event3");  // the list's word comes all the same, later
    }
    EXPECT_FALSE(held(SPACE));
    EXPECT_TRUE(held(ESC)) << "the other pad still holds Esc";
    EXPECT_FALSE(pad.open);
    EXPECT_TRUE(other.open);

    // Plugged in again, it is a pad like any other.
    pad.reads.clear();
    queued();
    plug_in("event3");
    send("event3", {press(BTN_SOUTH), report()});
    EXPECT_TRUE(held(SPACE));
    EXPECT_EQ(queued(), Keys{" "});
    pads_.reset();
    EXPECT_FALSE(held(SPACE) || held(ESC)) << "closed, the pads hold nothing";
    world_.devices.clear();
    world_.pending.clear();
    world_.ready.clear();
  }
}

// After a drop the reads bring the state up to date (Space was let go of
// and Back pressed meanwhile), then go on with the events that follow.
TEST_F(PadsTest, DroppedEventsAreMadeUpByTheResync) {
  device("event3");
  plugged_before_start("event3");
  start();
  send("event3", {press(BTN_SOUTH), report()});
  queued();
  send("event3", {dropped(), synced(BTN_SOUTH, 0), synced(BTN_SELECT, 1), synced_end(),
                  press(BTN_SOUTH), report()});
  EXPECT_TRUE(held(ESC));
  EXPECT_TRUE(held(SPACE)) << "the press after the resync";
  EXPECT_EQ(queued(), (Keys{"\x1b", " "}));
  send("event3", {dropped(), synced(BTN_SELECT, 0), synced(BTN_SOUTH, 0), synced_end()});
  EXPECT_FALSE(held(SPACE) || held(ESC));
  EXPECT_EQ(queued(), Keys{});
}

// A keyboard or a mouse is no pad, and a node that cannot be opened (no
// permission) is none either: closed or never opened, never read.
TEST_F(PadsTest, DevicesThatAreNoGamepadAreLeftAlone) {
  fake::Script& keyboard = device("event1", {KEY_SPACE, KEY_ESC, KEY_A});
  fake::Script& mouse = device("event2", {BTN_LEFT, BTN_RIGHT});
  plugged_before_start("event1");
  plugged_before_start("locked");
  start();
  plug_in("event2");
  keyboard.reads.push_back(press(KEY_SPACE));
  mouse.reads.push_back(press(BTN_LEFT));
  keyboard.ready.set();
  mouse.ready.set();
  serve();
  EXPECT_FALSE(keyboard.open || mouse.open);
  EXPECT_EQ(keyboard.reads.size() + mouse.reads.size(), 2u) << "read nonetheless";
  EXPECT_FALSE(held(SPACE));
}

// Listed at the start and announced as well (plugged in as the list was
// made): one pad, opened once.
TEST_F(PadsTest, PadListedAndAnnouncedIsOpenedOnce) {
  fake::Script& pad = device("event3");
  plugged_before_start("event3");
  world_.pending.push_back({true, "event3"});
  world_.ready.set();
  start();
  serve();
  EXPECT_TRUE(pad.open);
  send("event3", {press(BTN_SOUTH), report()});
  EXPECT_EQ(queued(), Keys{" "});
}

// No udev, or no way to watch it and no pad there: nothing to poll.
TEST_F(PadsTest, NothingToWatchGivesNoDescriptor) {
  Pads none(nullptr);
  none.start();
  EXPECT_EQ(none.fd(), -1);
  none.dispatch();

  world_.can_watch = false;
  start();
  EXPECT_EQ(pads_->fd(), -1);
  pads_.reset();
  device("event3");
  plugged_before_start("event3");
  start();
  EXPECT_GE(pads_->fd(), 0) << "a pad there is watched all the same";
}

// The window without the keys (the focus elsewhere, or minimised), as
// every desktop display reports it through the window's input path: a pad
// pressed meanwhile holds nothing and types nothing, and one held through
// it holds its key again when the keys come back, typing nothing.
TEST_F(PadsTest, PadsAreSetAsideWhileTheWindowHasNotTheKeys) {
  struct Away {
    const char* what;
    void (*go)(screen::desktop::WindowInput&, bool away);
  };
  const Away aways[] = {
      {"the focus elsewhere", [](screen::desktop::WindowInput& w, bool away) { w.focus(!away); }},
      {"minimised", [](screen::desktop::WindowInput& w, bool away) { w.minimised(away); }},
  };
  for (const Away& away : aways) {
    SCOPED_TRACE(away.what);
    screen::core::reset_core();
    screen::desktop::WindowInput window;
    device("event3");
    plugged_before_start("event3");
    start();

    away.go(window, true);
    send("event3", {press(BTN_SOUTH), report()});
    EXPECT_FALSE(held(SPACE)) << "pressed while away";
    EXPECT_EQ(queued(), Keys{}) << "pressed while away";
    away.go(window, false);
    EXPECT_TRUE(held(SPACE)) << "still down as the keys came back";
    EXPECT_EQ(queued(), Keys{});
    send("event3", {release(BTN_SOUTH), report()});
    EXPECT_FALSE(held(SPACE));

    send("event3", {press(BTN_SELECT), report()});
    EXPECT_EQ(queued(), Keys{"\x1b"});
    away.go(window, true);
    EXPECT_FALSE(held(ESC)) << "held through the change";
    away.go(window, false);
    EXPECT_TRUE(held(ESC)) << "held again";
    EXPECT_EQ(queued(), Keys{}) << "held again, typing nothing";
    send("event3", {release(BTN_SELECT), report()});
    EXPECT_FALSE(held(ESC));
    pads_.reset();
    world_.devices.clear();
    world_.present.clear();
  }
}

// A key of the keyboard goes down while the window has not the keys: it is
// another window's, and holds or types nothing here, even once they come
// back; the left button's press stays (the click that focuses the window
// comes before the focus).
TEST_F(PadsTest, KeysPressedElsewhereAreNotTheWindows) {
  screen::desktop::WindowInput window;
  window.focus(false);
  screen::desktop::WindowInput::Key space;
  space.usage = 44;  // USB usage of Space
  space.queues = " ";
  window.key_down(space);
  EXPECT_FALSE(held(SPACE));
  window.button(true);
  window.focus(true);
  EXPECT_TRUE(held(SPACE)) << "the click that brought the focus";
  window.button(false);
  EXPECT_FALSE(held(SPACE));
  EXPECT_EQ(queued(), Keys{" "}) << "the click's space alone";
}

}  // namespace
