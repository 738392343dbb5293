// Physical keys as both Linux display servers report them: the kernel's
// evdev key code (a Wayland keycode; an X keycode less 8), named here by its
// USB HID usage, which the shared key table (core/keys.h) takes.
#pragma once

namespace screen::native {

// The USB usage of the key with this evdev code, 0 for a key the PC
// keyboard has not (media keys, a device's own buttons).
int usage_of_key(int evdev_code);

// An X keycode's evdev code (X numbers the kernel's codes from 8).
constexpr int evdev_of_x_keycode(int keycode) { return keycode - 8; }

}  // namespace screen::native
