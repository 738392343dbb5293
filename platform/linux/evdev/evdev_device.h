// One input device read through libevdev, opened without blocking.
#pragma once

#include <memory>
#include <string>

#include "linux/evdev/devices.h"

namespace screen::native::evdev {

// nullptr when the node cannot be opened (no permission, gone already) or
// is no event device.
std::unique_ptr<Device> open_evdev(const std::string& node);

}  // namespace screen::native::evdev
