// Pixels and rectangles on the page, clipped to it, with the graphics pen.
// Each call holds the lock for its whole length so the updater never shows it
// half done, marks the rows whose pixels it changed and then wakes the backend. Lines are in
// line.cpp, text in text.cpp.
#include <algorithm>

#include "core/core.h"

namespace screen {

namespace {

using core::Page;

bool on_page(int x, int y) { return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT; }

// The colour argument keeps its low 8 bits, as an 8-bit page stores it.
std::uint8_t index_of(int colour) { return static_cast<std::uint8_t>(colour); }

// Row y from x1 to x2 (x1 <= x2), drawn only if the row is on the page.
void horizontal_side(Page& page, int y, int x1, int x2, std::uint8_t colour) {
  if (y < 0 || y >= HEIGHT) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, WIDTH - 1);
  if (x1 <= x2) page.fill(y, x1, x2, colour);
}

// Column x from y1 to y2 (y1 <= y2), drawn only if the column is on the page.
void vertical_side(Page& page, int x, int y1, int y2, std::uint8_t colour) {
  if (x < 0 || x >= WIDTH) return;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, HEIGHT - 1);
  for (int y = y1; y <= y2; ++y) page.put(x, y, colour);
}

void outline(Page& page, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  horizontal_side(page, top, left, right, colour);
  horizontal_side(page, bottom, left, right, colour);
  vertical_side(page, left, top, bottom, colour);
  vertical_side(page, right, top, bottom, colour);
  page.pen = {x2, y2};
}

}  // namespace

void set_pixel(int x, int y, int colour) {
  {
    std::lock_guard<std::mutex> guard(core::lock());
    Page& page = core::page();
    if (on_page(x, y)) page.put(x, y, index_of(colour));
    page.pen = {x, y};
  }
  core::notify_drawn();
}

int read_pixel(int x, int y) {
  if (!on_page(x, y)) return -1;
  std::lock_guard<std::mutex> guard(core::lock());
  return core::page().pixels[static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x)];
}

void fill_rect(int x1, int y1, int x2, int y2, int colour) {
  {
    std::lock_guard<std::mutex> guard(core::lock());
    Page& page = core::page();
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), WIDTH - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), HEIGHT - 1);
    if (left <= right) {
      for (int y = top; y <= bottom; ++y) page.fill(y, left, right, index_of(colour));
    }
    page.pen = {x2, y2};
  }
  core::notify_drawn();
}

void outline_rect(int x1, int y1, int x2, int y2, int colour) {
  {
    std::lock_guard<std::mutex> guard(core::lock());
    outline(core::page(), x1, y1, x2, y2, index_of(colour));
  }
  core::notify_drawn();
}

void outline_rect_from_pen(int x2, int y2, int colour) {
  {
    std::lock_guard<std::mutex> guard(core::lock());
    Page& page = core::page();
    outline(page, page.pen.x, page.pen.y, x2, y2, index_of(colour));
  }
  core::notify_drawn();
}

void clear_screen() {
  {
    std::lock_guard<std::mutex> guard(core::lock());
    Page& page = core::page();
    for (int y = 0; y < HEIGHT; ++y) page.fill(y, 0, WIDTH - 1, 0);
    page.cursor_row = 1;
    page.cursor_column = 1;
    page.pen = {WIDTH / 2, HEIGHT / 2};
  }
  core::notify_drawn();
}

}  // namespace screen
