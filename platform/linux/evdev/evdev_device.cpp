// One input device read through libevdev: its events, and after the kernel
// dropped some, the changes that bring its state up to date
// (LIBEVDEV_READ_FLAG_SYNC). libevdev's own messages are silenced: the game
// prints nothing about a device it cannot use.
#include "linux/evdev/evdev_device.h"

#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace screen::native::evdev {
namespace {

void say_nothing(const libevdev* /*device*/, libevdev_log_priority /*priority*/, void* /*data*/,
                 const char* /*file*/, int /*line*/, const char* /*func*/, const char* /*format*/,
                 va_list /*args*/) {}

class EvdevDevice final : public Device {
 public:
  EvdevDevice(int fd, libevdev* device) : fd_(fd), device_(device) {}
  ~EvdevDevice() override {
    libevdev_free(device_);
    close(fd_);
  }
  EvdevDevice(const EvdevDevice&) = delete;
  EvdevDevice& operator=(const EvdevDevice&) = delete;

  int fd() const override { return fd_; }

  bool has_button(unsigned code) const override {
    return libevdev_has_event_code(device_, EV_KEY, code) == 1;
  }

  Status next(bool resyncing, Event& event) override {
    input_event read{};
    const int status = libevdev_next_event(
        device_, resyncing ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL, &read);
    if (status == -EAGAIN) return Status::NONE;
    if (status == LIBEVDEV_READ_STATUS_SYNC && !resyncing) return Status::DROPPED;
    if (status != LIBEVDEV_READ_STATUS_SUCCESS && status != LIBEVDEV_READ_STATUS_SYNC) {
      return Status::GONE;  // -ENODEV: pulled out
    }
    event.type = read.type;
    event.code = read.code;
    event.value = read.value;
    return Status::EVENT;
  }

 private:
  int fd_;
  libevdev* device_;
};

}  // namespace

std::unique_ptr<Device> open_evdev(const std::string& node) {
  const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  libevdev* device = libevdev_new();
  if (device == nullptr) {
    close(fd);
    return nullptr;
  }
  libevdev_set_device_log_function(device, say_nothing, LIBEVDEV_LOG_ERROR, nullptr);
  if (libevdev_set_fd(device, fd) != 0) {
    libevdev_free(device);
    close(fd);
    return nullptr;
  }
  return std::make_unique<EvdevDevice>(fd, device);
}

}  // namespace screen::native::evdev
