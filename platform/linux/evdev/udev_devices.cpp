// The system's joysticks through libudev: the event devices udev tags
// ID_INPUT_JOYSTICK, listed at the start and announced by its monitor as
// they come and go. Without a udev daemon the list is empty and nothing is
// announced: no controllers, and nothing said about it.
#include <libudev.h>

#include <cstring>

#include "linux/evdev/devices.h"
#include "linux/evdev/evdev_device.h"

namespace screen::native::evdev {
namespace {

// The first 16 characters decide: /dev/input/event3 passes, /dev/input/js0 does not, and a device
// without a node (nullptr) is refused.
bool is_event_node(const char* node) {
  return node != nullptr && std::strncmp(node, "/dev/input/event", 16) == 0;
}

bool is_joystick(udev_device* device) {
  const char* value = udev_device_get_property_value(device, "ID_INPUT_JOYSTICK");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// Owns the one reference to the udev context it is given, and the monitor's; the destructor lets
// the monitor go before the context it was made from.
class UdevDevices final : public DeviceList {
 public:
  explicit UdevDevices(udev* context) : udev_(context) {}
  ~UdevDevices() override {
    if (monitor_ != nullptr) udev_monitor_unref(monitor_);
    udev_unref(udev_);
  }
  UdevDevices(const UdevDevices&) = delete;
  UdevDevices& operator=(const UdevDevices&) = delete;

  std::vector<std::string> start() override {
    // Listening begins before the listing, so a pad plugged in between the two is not missed. It
    // can then appear in both, so the caller must expect an "add" for a node it already has.
    watch();
    return present();
  }

  int fd() const override { return monitor_ != nullptr ? udev_monitor_get_fd(monitor_) : -1; }

  std::vector<Change> changes() override {
    std::vector<Change> changes;
    if (monitor_ == nullptr) return changes;
    // The monitor's socket does not block: it answers nullptr when empty.
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
      const char* action = udev_device_get_action(device);
      const char* node = udev_device_get_devnode(device);
      if (action != nullptr && is_event_node(node)) {
        if (std::strcmp(action, "add") == 0 && is_joystick(device)) {
          changes.push_back({true, node});
        } else if (std::strcmp(action, "remove") == 0) {
          changes.push_back({false, node});
        }
      }
      // The action and node strings belong to the device, so they are used before this.
      udev_device_unref(device);
    }
    return changes;
  }

  std::unique_ptr<Device> open(const std::string& node) override { return open_evdev(node); }

 private:
  void watch() {
    // The "udev" source sends events after the daemon's rules have run, when ID_INPUT_JOYSTICK is
    // already set; the raw "kernel" events come too early for it.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (monitor_ == nullptr) return;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "input", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
      udev_monitor_unref(monitor_);
      // Left null, fd() gives -1 and changes() stays empty, while present() still lists what is
      // plugged in.
      monitor_ = nullptr;
    }
  }

  std::vector<std::string> present() {
    std::vector<std::string> nodes;
    udev_enumerate* list = udev_enumerate_new(udev_);
    if (list == nullptr) return nodes;
    udev_enumerate_add_match_subsystem(list, "input");
    udev_enumerate_add_match_property(list, "ID_INPUT_JOYSTICK", "1");
    if (udev_enumerate_scan_devices(list) >= 0) {
      udev_list_entry* entry = nullptr;
      udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list)) {
        udev_device* device = udev_device_new_from_syspath(udev_, udev_list_entry_get_name(entry));
        // The device may have gone since the scan.
        if (device == nullptr) continue;
        const char* node = udev_device_get_devnode(device);
        if (is_event_node(node)) nodes.emplace_back(node);
        udev_device_unref(device);
      }
    }
    udev_enumerate_unref(list);
    return nodes;
  }

  udev* udev_;
  udev_monitor* monitor_ = nullptr;
};

}  // namespace

std::unique_ptr<DeviceList> system_devices() {
  udev* context = udev_new();
  if (context == nullptr) return nullptr;
  return std::make_unique<UdevDevices>(context);
}

}  // namespace screen::native::evdev
