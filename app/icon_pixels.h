// The window icon's pixels, drawn at build time by art/'s icon source tool:
// ICON_SIZE x ICON_SIZE pixels of straight RGBA, rows from the top.
#pragma once

#include <cstdint>

extern const int ICON_SIZE;
extern const std::uint8_t ICON_RGBA[];
