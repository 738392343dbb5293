// Converts the changed rows of the page to RGBA and puts them on the canvas,
// and hands the page the text rows whose characters changed. The picture
// buffer stays in the module's memory; the canvas reads it there.
#include "web/canvas.h"

#include <array>
#include <cstdint>

#include "core/core.h"
#include "core/row_runs.h"
#include "web/page_js.h"

namespace screen::web {

namespace {

constexpr int BYTES_PER_PIXEL = 4;
std::array<std::uint8_t, WIDTH * HEIGHT * BYTES_PER_PIXEL> rgba;

void convert_row(const core::Page& page, int y) {
  const auto& palette = core::palette();
  const std::uint8_t* from = &page.pixels[static_cast<std::size_t>(y) * WIDTH];
  std::uint8_t* to = &rgba[static_cast<std::size_t>(y) * WIDTH * BYTES_PER_PIXEL];
  for (int x = 0; x < WIDTH; ++x, to += BYTES_PER_PIXEL) {
    const core::Rgb& c = palette[from[x]];
    to[0] = c.r;
    to[1] = c.g;
    to[2] = c.b;
    to[3] = 255;
  }
}

// The text rows whose characters changed, each whole, for the page's view
// of the screen's words.
void show_changed_text(core::Page& page) {
  if (page.changed_text.none()) return;
  for (int row = 0; row < TEXT_ROWS; ++row) {
    if (page.changed_text.test(static_cast<std::size_t>(row))) {
      upswing_put_text(row + 1, &page.text[static_cast<std::size_t>(row) * TEXT_COLUMNS]);
    }
  }
  page.changed_text.reset();
}

}  // namespace

void show_changed_rows() {
  std::lock_guard<std::mutex> guard(core::lock());
  core::Page& page = core::page();
  show_changed_text(page);
  if (page.changed_rows.none()) return;
  core::for_each_run(page.changed_rows, [&page](int first, int last) {
    for (int y = first; y <= last; ++y) convert_row(page, y);
    upswing_put_rows(rgba.data(), first, last - first + 1);
  });
  page.changed_rows.reset();
}

}  // namespace screen::web
