// The game controllers of the real-window pad cases: one gamepad whose button
// events come from a named pipe the test writes ("CODE VALUE" lines, the
// numbers of linux/input-event-codes.h), in place of udev's joysticks. Linked
// into the contract's probe, it takes the place of make_controllers(), so the
// pads' rules and the window's focus meet as they do in the program.
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "linux/controllers.h"
#include "linux/evdev/devices.h"
#include "linux/evdev/pads.h"

namespace {

using screen::native::evdev::Device;
using screen::native::evdev::DeviceList;

// The pipe named by UPSWING_TEST_PAD, opened to read and write, so that it
// neither blocks nor reads as ended while the test has it closed.
class PipePad final : public Device {
 public:
  explicit PipePad(int fd) : fd_(fd) {}
  ~PipePad() override { close(fd_); }
  PipePad(const PipePad&) = delete;
  PipePad& operator=(const PipePad&) = delete;

  int fd() const override { return fd_; }
  bool has_button(unsigned code) const override { return code == BTN_SOUTH || code == BTN_SELECT; }
  Status next(bool, Event& event) override {
    for (;;) {
      const std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        char* rest = nullptr;
        event.type = EV_KEY;
        event.code = static_cast<unsigned>(std::strtoul(line.c_str(), &rest, 10));
        event.value = static_cast<int>(std::strtol(rest, nullptr, 10));
        return Status::EVENT;
      }
      char chunk[256];
      const ssize_t got = read(fd_, chunk, sizeof chunk);
      if (got <= 0) return Status::NONE;
      pending_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  std::string pending_;
};

class PipeList final : public DeviceList {
 public:
  std::vector<std::string> start() override {
    const char* path = std::getenv("UPSWING_TEST_PAD");
    if (path == nullptr || *path == '\0') return {};
    return {path};
  }
  int fd() const override { return -1; }
  std::vector<Change> changes() override { return {}; }
  std::unique_ptr<Device> open(const std::string& node) override {
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PipePad>(fd);
  }
};

}  // namespace

namespace screen::native {

std::unique_ptr<Controllers> make_controllers() {
  return std::make_unique<evdev::Pads>(std::make_unique<PipeList>());
}

}  // namespace screen::native
