// The Windows icon file (.ico) of the program's icon: one image for each size
// Windows asks for, so Explorer, the taskbar and the title bar each find one
// drawn for their size. The small images are 32-bit bitmaps with their
// transparency mask, as every reader of .ico files knows them; the 256 px one
// is a PNG, which Windows reads at that size and which is a hundredth of the
// bitmap's bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace ico {

// The sizes written, smallest first.
inline constexpr int kSizes[] = {16, 24, 32, 48, 256};
// The images this size and larger are PNGs.
inline constexpr int kPngFrom = 256;

// The whole .ico file.
std::vector<std::uint8_t> encode_icon();

}  // namespace ico
