// Landmarks of the game's picture that the probes wait for: the title's three
// lines of text, the retry prompt's two panels, the ground row and the trail
// colour. The naive baseline draws the same landmarks so one probe serves both.
#pragma once

#include <cstdint>

#include "x_display.h"

namespace xbench::picture {

constexpr std::uint32_t WHITE = 0xFFFFFF;   // palette 15
constexpr std::uint32_t YELLOW = 0xFFFF55;  // palette 14: ball start, trail
constexpr int GROUND_ROW = 469;

struct Box {
  int x1, y1, x2, y2;  // inclusive
};

// Text cells of the title: "UPSWING" (row 28), the charge hint (row 45) and
// the framed start prompt (row 50), each 8 pixel rows high.
constexpr Box TITLE_WORD{296, 216, 351, 223};
constexpr Box TITLE_HINT{136, 352, 519, 359};
constexpr Box TITLE_PROMPT{224, 392, 415, 399};
constexpr Box TITLE_PANEL{212, 380, 428, 412};

// The retry prompt's panels: "press [ SPACE ] key to retry" (row 28) and
// "[ Esc ] key to quit" (row 33), white borders around black.
constexpr Box RETRY_PANEL{196, 204, 444, 236};
constexpr Box QUIT_PANEL{236, 244, 412, 276};
constexpr Box RETRY_TEXT{208, 216, 431, 223};

inline bool any_lit(const Grabber& g, const Box& b) {
  for (int y = b.y1; y <= b.y2; ++y)
    for (int x = b.x1; x <= b.x2; ++x)
      if (g.pixel(x, y) != 0) return true;
  return false;
}

// White corners with black just inside them: a panel, not a pillar.
inline bool panel_at(const Grabber& g, const Box& b) {
  return g.pixel(b.x1, b.y1) == WHITE && g.pixel(b.x2, b.y1) == WHITE &&
         g.pixel(b.x1, b.y2) == WHITE && g.pixel(b.x2, b.y2) == WHITE &&
         g.pixel(b.x1 + 1, b.y1 + 1) == 0 && g.pixel(b.x2 - 1, b.y1 + 1) == 0 &&
         g.pixel(b.x1 + 1, b.y2 - 1) == 0 && g.pixel(b.x2 - 1, b.y2 - 1) == 0;
}

// `g` grabs the whole 640 x 480 client area.
inline bool shows_title(const Grabber& g) {
  return any_lit(g, TITLE_WORD) && any_lit(g, TITLE_HINT) && any_lit(g, TITLE_PROMPT) &&
         panel_at(g, TITLE_PANEL);
}

inline bool shows_retry_prompt(const Grabber& g) {
  return panel_at(g, RETRY_PANEL) && panel_at(g, QUIT_PANEL) && any_lit(g, RETRY_TEXT);
}

// The right end of the yellow trail that runs unbroken from x = 0 along a
// grabbed ground row (`row` is the row's index inside the grab); -1 when
// (0, row) is not yellow.
inline int trail_end(const Grabber& g, int row) {
  int x = -1;
  while (x + 1 < g.width() && g.pixel(x + 1, row) == YELLOW) ++x;
  return x;
}

}  // namespace xbench::picture
