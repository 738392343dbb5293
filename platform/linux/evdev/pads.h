// The game controllers of a device list as the one button: each gamepad a
// source of its own in core::Keyboard, its south face button holding Space
// and its Back (Select) holding Esc, one typed key per press. All their
// descriptors in one epoll set, the one the updater polls.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "linux/controllers.h"
#include "linux/evdev/devices.h"

namespace screen::native::evdev {

class Pads final : public Controllers {
 public:
  // `devices` nullptr: there are none (no udev).
  explicit Pads(std::unique_ptr<DeviceList> devices);
  ~Pads() override;
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;

  void start() override;
  int fd() const override;
  void dispatch() override;

 private:
  struct Pad {
    std::string node;
    std::unique_ptr<Device> device;
  };

  void take_changes();
  void add(const std::string& node);
  void remove(const std::string& node);
  void drop(int id);
  bool read(int id, Device& device);
  static void button(int id, unsigned code, int value);

  std::unique_ptr<DeviceList> devices_;
  bool watching_ = false;  // the list's hot-plugs are in the set
  int epoll_ = -1;
  int next_id_ = 0;
  std::map<int, Pad> pads_;  // by the id that names each as a key source
};

}  // namespace screen::native::evdev
