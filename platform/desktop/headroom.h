// Whether the process can still map the memory the window's libraries need
// to start. Some of them (Xlib's locale set-up among them) do not check
// their allocations and crash when one fails, so under a tight address-space
// limit the window is not attempted at all: the screen just fails to open.
#pragma once

#include <cstddef>

namespace screen::desktop {

// What SDL's video start-up, the window and its surface take together, with
// room to spare: measured at about 4 MB of address space on X11.
constexpr std::size_t WINDOW_START_BYTES = std::size_t{6} << 20;

// Maps and unmaps `bytes` without touching them (no memory is used): true
// when the address-space and data limits leave room for them now.
bool address_space_for(std::size_t bytes);

}  // namespace screen::desktop
