// libevdev reading a virtual gamepad the kernel makes through uinput, under
// the pads' rules: a press, and the state made up after the kernel's buffer
// overflowed and it dropped events. Skipped, with the reason, where the
// kernel offers no uinput (or no device node appears for it).
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/core.h"
#include "linux/evdev/evdev_device.h"
#include "linux/evdev/pads.h"

namespace {

using screen::native::evdev::Device;
using screen::native::evdev::DeviceList;
using screen::native::evdev::Pads;

// A gamepad with a south face button and Back, alive while the object is.
class VirtualPad {
 public:
  VirtualPad() {
    libevdev* description = libevdev_new();
    libevdev_set_name(description, "upswing test pad");
    libevdev_enable_event_type(description, EV_KEY);
    for (unsigned code : {BTN_SOUTH, BTN_EAST, BTN_SELECT, BTN_START}) {
      libevdev_enable_event_code(description, EV_KEY, code, nullptr);
    }
    const int status =
        libevdev_uinput_create_from_device(description, LIBEVDEV_UINPUT_OPEN_MANAGED, &pad_);
    libevdev_free(description);
    if (status != 0) {
      why_ = std::string("no uinput device (/dev/uinput: ") + std::strerror(-status) + ")";
      pad_ = nullptr;
    } else if (libevdev_uinput_get_devnode(pad_) == nullptr) {
      why_ = "uinput made a device but no node for it appeared under /dev/input";
    }
  }
  ~VirtualPad() {
    if (pad_ != nullptr) libevdev_uinput_destroy(pad_);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  const std::string& why_not() const { return why_; }
  std::string node() const { return libevdev_uinput_get_devnode(pad_); }
  void button(unsigned code, int value) const {
    libevdev_uinput_write_event(pad_, EV_KEY, code, value);
    libevdev_uinput_write_event(pad_, EV_SYN, SYN_REPORT, 0);
  }

 private:
  libevdev_uinput* pad_ = nullptr;
  std::string why_;
};

// The one pad, as if udev had listed it; the device read through libevdev.
class OnePad final : public DeviceList {
 public:
  explicit OnePad(std::string node) : node_(std::move(node)) {}
  std::vector<std::string> start() override { return {node_}; }
  int fd() const override { return -1; }
  std::vector<Change> changes() override { return {}; }
  std::unique_ptr<Device> open(const std::string& node) override {
    return screen::native::evdev::open_evdev(node);
  }

 private:
  std::string node_;
};

// What the updater does, once the kernel has passed the events on.
void serve(Pads& pads) {
  pollfd ready{pads.fd(), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1) << "the pad's events never came";
  do {
    pads.dispatch();
  } while (poll(&ready, 1, 0) == 1);
}

TEST(VirtualPadTest, PressesAndAResyncAfterTheKernelDroppedEvents) {
  VirtualPad pad;
  if (!pad.why_not().empty()) GTEST_SKIP() << pad.why_not();
  screen::core::reset_core();
  Pads pads(std::make_unique<OnePad>(pad.node()));
  pads.start();
  ASSERT_GE(pads.fd(), 0) << "the pad was not opened";

  pad.button(BTN_SOUTH, 1);
  serve(pads);
  EXPECT_NE(screen::key_held(screen::SCAN_SPACE), 0);
  EXPECT_EQ(screen::take_key(), " ");

  // Far more than the kernel keeps for a reader that is not reading: it
  // drops them and says so, and what is held at the end is what counts.
  for (int i = 0; i < 500; ++i) {
    pad.button(BTN_SELECT, 1);
    pad.button(BTN_SELECT, 0);
  }
  pad.button(BTN_SOUTH, 0);
  pad.button(BTN_SELECT, 1);
  serve(pads);
  EXPECT_EQ(screen::key_held(screen::SCAN_SPACE), 0);
  EXPECT_NE(screen::key_held(screen::SCAN_ESC), 0);
  screen::core::reset_core();
}

}  // namespace
