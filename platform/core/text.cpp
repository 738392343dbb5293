// The 80 x 60 text grid: placing the cursor and printing code page 437 text
// cell by cell, with the wrap after column 80 and the scroll below row 60.
#include <cstring>

#include "core/core.h"

namespace screen {

namespace {

using core::Page;

// Paints the cursor's cell whole: glyph pixels in the text colour, the rest in
// the text background.
void paint_cell(Page& page, std::uint8_t code) {
  const auto& rows = core::glyph(code);
  const int left = (page.cursor_column - 1) * CELL;
  const int top = (page.cursor_row - 1) * CELL;
  for (int r = 0; r < CELL; ++r) {
    const int y = top + r;
    for (int c = 0; c < CELL; ++c) {
      const bool ink = (rows[static_cast<std::size_t>(r)] >> (CELL - 1 - c)) & 1;
      page.put(left + c, y, ink ? page.text_colour : page.text_background);
    }
  }
  page.set_text(page.cursor_row, page.cursor_column, static_cast<char>(code));
}

// Everything up one text row; the new bottom row is background. Each pixel
// row takes the one CELL rows below it, marked only where the two differ.
void scroll_up(Page& page) {
  for (int y = 0; y + CELL < HEIGHT; ++y) {
    std::uint8_t* row = &page.pixels[static_cast<std::size_t>(y) * WIDTH];
    const std::uint8_t* below = row + static_cast<std::ptrdiff_t>(CELL) * WIDTH;
    if (std::memcmp(row, below, WIDTH) == 0) continue;
    std::memcpy(row, below, WIDTH);
    page.changed_rows.set(static_cast<std::size_t>(y));
  }
  // The characters go up with their cells; the new bottom row has none.
  std::memmove(page.text.data(), page.text.data() + TEXT_COLUMNS, page.text.size() - TEXT_COLUMNS);
  std::memset(page.text.data() + page.text.size() - TEXT_COLUMNS, 0, TEXT_COLUMNS);
  page.changed_text.set();
  for (int y = HEIGHT - CELL; y < HEIGHT; ++y) page.fill(y, 0, WIDTH - 1, page.text_background);
}

// Column 1 of the next row; below row 60 the page scrolls instead.
void next_line(Page& page) {
  page.cursor_column = 1;
  if (page.cursor_row < TEXT_ROWS) {
    ++page.cursor_row;
  } else {
    scroll_up(page);
  }
}

}  // namespace

void set_cursor(int row, int column) {
  if (row < 1 || row > TEXT_ROWS || column < 1 || column > TEXT_COLUMNS) return;
  std::lock_guard<std::mutex> guard(core::lock());
  core::page().cursor_row = row;
  core::page().cursor_column = column;
}

void print_text(const std::string& text, bool line_break) {
  {
    std::lock_guard<std::mutex> guard(core::lock());
    Page& page = core::page();
    for (char ch : text) {
      // A wrap stays pending after column 80 until there is more to print, so
      // a full last row does not scroll the page.
      if (page.cursor_column > TEXT_COLUMNS) next_line(page);
      paint_cell(page, static_cast<std::uint8_t>(ch));
      ++page.cursor_column;
    }
    // A pending wrap and the line break are the same move to the next row.
    if (line_break) next_line(page);
  }
  core::notify_drawn();
}

}  // namespace screen
