// The native backend's game controllers: the system's joysticks as pads.
#include "linux/controllers.h"
#include "linux/evdev/pads.h"

namespace screen::native {

std::unique_ptr<Controllers> make_controllers() {
  return std::make_unique<evdev::Pads>(evdev::system_devices());
}

}  // namespace screen::native
