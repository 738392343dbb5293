// What the game controllers see of the system, behind an interface so a
// test's own list of devices can stand in for udev and the kernel: the
// joysticks there are and those plugged in or pulled out later, and each
// device's button events.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace screen::native::evdev {

// One input device, opened for reading without blocking.
class Device {
 public:
  virtual ~Device() = default;
  // POLLIN when an event waits.
  virtual int fd() const = 0;
  // Whether the device has this button (a linux/input.h code, BTN_*).
  virtual bool has_button(unsigned code) const = 0;

  enum class Status {
    EVENT,    // `type`, `code` and `value` hold the next event
    DROPPED,  // the kernel dropped events: read on with `resyncing` set
    NONE,     // nothing waits (a resync is over)
    GONE,     // the device was pulled out, or reading failed for good
  };
  struct Event {
    unsigned type = 0;
    unsigned code = 0;
    int value = 0;
  };
  // The next event. While `resyncing`, the events are the changes that
  // bring the device's state up to date after a drop, then NONE.
  virtual Status next(bool resyncing, Event& event) = 0;
};

// The joysticks of the system, by device node.
class DeviceList {
 public:
  virtual ~DeviceList() = default;
  // Starts watching for hot-plugs, then lists the joysticks already there
  // (in that order, so that none plugged in between is missed; one may
  // then be both listed and announced).
  virtual std::vector<std::string> start() = 0;
  // POLLIN when a hot-plug waits; -1 when none can be watched.
  virtual int fd() const = 0;

  struct Change {
    bool added = false;  // else removed
    std::string node;
  };
  // The joysticks plugged in or pulled out since the last call.
  virtual std::vector<Change> changes() = 0;
  // nullptr when it cannot be opened (no permission, gone already).
  virtual std::unique_ptr<Device> open(const std::string& node) = 0;
};

// The system's own: libudev for the list, libevdev for each device.
// nullptr when udev cannot be reached.
std::unique_ptr<DeviceList> system_devices();

}  // namespace screen::native::evdev
