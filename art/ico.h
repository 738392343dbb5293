// The Windows icon file (.ico) of the program's icon: one image for each size
// Windows asks for, small ones as 32-bit bitmaps with their transparency
// mask, 256 px as PNG (what Windows expects at that size), so Explorer, the
// taskbar and the title bar each find one drawn for their size.
#pragma once

#include <cstdint>
#include <vector>

namespace ico {

// The sizes written, smallest first.
inline constexpr int kSizes[] = {16, 24, 32, 48, 256};

// The whole .ico file.
std::vector<std::uint8_t> encode_icon();

}  // namespace ico
