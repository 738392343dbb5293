// A device list of the test's own for the pads: devices plugged in and
// pulled out at the test's word, each a script of what its reads return.
// Every descriptor is an eventfd, readable exactly while something waits, so
// the pads' epoll set sees the same readiness a real device gives.
#pragma once

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "linux/evdev/devices.h"

namespace fake {

using screen::native::evdev::Device;
using screen::native::evdev::DeviceList;

// One read as the device would answer it, and the resync flag it must be
// asked with.
struct Read {
  Device::Status status;
  Device::Event event;
  bool resyncing = false;
};

inline Read press(unsigned code, int value = 1) {
  return {Device::Status::EVENT, {EV_KEY, code, value}};
}
inline Read release(unsigned code) { return press(code, 0); }
inline Read report() { return {Device::Status::EVENT, {EV_SYN, SYN_REPORT, 0}}; }
inline Read dropped() { return {Device::Status::DROPPED, {EV_SYN, SYN_DROPPED, 0}}; }
// A change libevdev reports while resynchronising, and the end of them.
inline Read synced(unsigned code, int value) {
  return {Device::Status::EVENT, {EV_KEY, code, value}, true};
}
inline Read synced_end() { return {Device::Status::NONE, {}, true}; }
inline Read gone() { return {Device::Status::GONE, {}}; }

// A signal that stays readable until cleared.
class Ready {
 public:
  Ready() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~Ready() { close(fd_); }
  Ready(const Ready&) = delete;
  Ready& operator=(const Ready&) = delete;
  int fd() const { return fd_; }
  void set() const {
    const std::uint64_t one = 1;
    EXPECT_EQ(write(fd_, &one, sizeof one), static_cast<ssize_t>(sizeof one));
  }
  void clear() const {
    std::uint64_t count = 0;
    (void)!read(fd_, &count, sizeof count);
  }

 private:
  int fd_;
};

struct Script {
  std::set<unsigned> buttons;
  std::deque<Read> reads;
  Ready ready;
  bool open = false;
};

class ScriptedDevice final : public Device {
 public:
  explicit ScriptedDevice(Script& script) : script_(script) { script_.open = true; }
  ~ScriptedDevice() override { script_.open = false; }
  ScriptedDevice(const ScriptedDevice&) = delete;
  ScriptedDevice& operator=(const ScriptedDevice&) = delete;

  int fd() const override { return script_.ready.fd(); }
  bool has_button(unsigned code) const override { return script_.buttons.count(code) != 0; }
  Status next(bool resyncing, Event& event) override {
    if (script_.reads.empty()) {
      script_.ready.clear();
      EXPECT_FALSE(resyncing) << "a resync left unfinished";
      return Status::NONE;
    }
    const Read read = script_.reads.front();
    script_.reads.pop_front();
    EXPECT_EQ(resyncing, read.resyncing) << "read with the wrong flag";
    event = read.event;
    if (read.status == Status::GONE) script_.reads.push_front(read);  // it stays gone
    return read.status;
  }

 private:
  Script& script_;
};

// The system's joysticks as the test has them.
class Devices final : public DeviceList {
 public:
  struct World {
    std::map<std::string, Script> devices;  // every node there is
    std::vector<std::string> present;       // plugged in, in order
    std::vector<Change> pending;
    Ready ready;
    bool started = false;
    bool can_watch = true;
  };

  explicit Devices(World& world) : world_(world) {}

  std::vector<std::string> start() override {
    world_.started = true;
    return world_.present;
  }
  int fd() const override { return world_.can_watch ? world_.ready.fd() : -1; }
  std::vector<Change> changes() override {
    world_.ready.clear();
    std::vector<Change> changes;
    changes.swap(world_.pending);
    return changes;
  }
  std::unique_ptr<Device> open(const std::string& node) override {
    const auto device = world_.devices.find(node);
    if (device == world_.devices.end()) return nullptr;  // no permission, say
    return std::make_unique<ScriptedDevice>(device->second);
  }

 private:
  World& world_;
};

}  // namespace fake
