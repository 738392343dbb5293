// Game controllers as the one button: the south face button holds Space, Back/Select
// holds Esc (each press also queues the key's typed character), a device pulled out
// lets go of what it held. Main (updater) thread only.
#pragma once

#include <memory>

namespace screen::native {

class Controllers {
 public:
  virtual ~Controllers() = default;
  // Opened after the first picture is up: finds the devices present and
  // starts watching for hot-plugs. Never fails loudly: no udev, no devices,
  // no permission all mean no controllers.
  virtual void start() = 0;
  // One descriptor (an epoll set of the monitor and every device), POLLIN
  // when anything waits; -1 before start() or when there is nothing to watch.
  virtual int fd() const = 0;
  // Reads and handles everything waiting (keys into core::keyboard() under core::lock()).
  virtual void dispatch() = 0;
};

// The real thing (libudev + libevdev).
std::unique_ptr<Controllers> make_controllers();

}  // namespace screen::native
