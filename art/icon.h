// The program's icon, drawn in code from the game's own look: a black field,
// a white pillar cut by its black gap, the ground line and the yellow arc of
// a jump passing through the gap. Used for the window icon and, through the
// icon writer, for the desktop's hicolor icons. No library is involved.
#pragma once

#include <cstdint>

// Fills size * size * 4 bytes with the icon as straight (not premultiplied)
// RGBA, rows top to bottom. The corners outside the rounded tile are
// transparent. size must be at least 16.
void draw_icon(int size, std::uint8_t* rgba);

// The same icon for a home screen that crops icons to its own shape (a
// circle, a squircle): an opaque black square with the tile in the middle,
// small enough to lie inside the central circle of 80 % of the side that
// every such shape keeps.
void draw_maskable_icon(int size, std::uint8_t* rgba);
