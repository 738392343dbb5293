// The Windows icon file (.ico) of the program's icon: one image for each size
// Windows asks for, so Explorer, the taskbar and the title bar each find one
// drawn for their size. Every image is a 32-bit bitmap with its transparency
// mask (PNG images would need libpng in the Windows build, which has none).
#pragma once

#include <cstdint>
#include <vector>

namespace ico {

// The sizes written, smallest first.
inline constexpr int kSizes[] = {16, 24, 32, 48, 256};

// The whole .ico file.
std::vector<std::uint8_t> encode_icon();

}  // namespace ico
