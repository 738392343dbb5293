// The contract suite's program on any backend: draws one picture of every
// drawing and text call, keeps the held-key panel current, and while the gate
// key is held takes every queued key, logs each as its decimal codes (one
// line a take) and echoes it on stdout. Taking "s" also prints past the last
// row, which scrolls the page; taking "q" ends it with status 0.
#include "probe.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/screen.h"

namespace probe {
namespace {

constexpr int GREY = 8;
constexpr int WHITE = 15;
constexpr int KEYS = 256;
constexpr int PANEL_COLUMNS = 16;

// Leaves nothing of what came before: the page, the cursor and the pen all
// start over. Row 1's text and the box from (320, 240) show where.
void clear_over_junk() {
  screen::fill_rect(0, 0, screen::WIDTH - 1, screen::HEIGHT - 1, 4);
  screen::set_cursor(30, 30);
  screen::print_text("junk", false);
  screen::set_pixel(5, 5, 1);
  screen::clear_screen();
  screen::print_text("row 1 after clear", false);
  screen::outline_rect_from_pen(330, 250, 13);
}

// Every drawing call, the clipped cases along the page's edges among them.
void draw_shapes() {
  for (int colour = 0; colour < 16; ++colour) {
    screen::fill_rect(colour * 40, 16, colour * 40 + 39, 55, colour);
  }
  screen::outline_rect(-10, 64, 100, 150, 15);   // left side off the page
  screen::outline_rect(420, -20, 520, 100, 10);  // top side off, over the bars
  screen::outline_rect(560, 70, 660, 150, 11);   // right side off
  screen::outline_rect(120, 180, 200, 500, 9);   // bottom side off
  screen::fill_rect(630, 470, 700, 520, 12);     // over the bottom-right corner
  screen::fill_rect(700, 10, 800, 20, 1);        // wholly off: nothing
  screen::fill_rect(399, 199, 370, 160, 5);      // corners in the other order
  screen::line(-50, 330, 700, 260, 6);           // clipped at both ends
  screen::line(230, 70, 230, 120, 7);            // vertical
  screen::line(240, 75, 290, 75, 2);             // horizontal
  screen::line(300, 90, 300, 90, 14);            // a single point
  screen::set_pixel(-1, 60, 14);                 // off the page: nothing
  screen::set_pixel(5, 60, 14);
  screen::set_pixel(250, 160, 3);  // the pen, then a box from it
  screen::outline_rect_from_pen(280, 190, 3);
  screen::line(300, 160, 330, 190, 2);  // leaves the pen at (330, 190)
  screen::outline_rect_from_pen(350, 170, 13);
}

// Reads the page back through read_pixel() and prints what it says on row 2:
// off the page on each side, then two bars' colours.
void print_reads() {
  const std::array<std::array<int, 2>, 6> points{
      {{-1, 20}, {640, 20}, {20, -1}, {20, 480}, {20, 20}, {620, 20}}};
  std::string reads = "read";
  for (const auto& p : points) reads += " " + std::to_string(screen::read_pixel(p[0], p[1]));
  screen::set_cursor(2, 1);
  screen::print_text(reads, false);
}

// Wrapping after column 80, a line break right after the 80th character,
// positions off the grid ignored, cells painted whole over colour, and glyphs
// beyond ASCII.
void print_text_rules() {
  screen::set_cursor(27, 75);
  screen::print_text("ABCDEFGHIJ", false);
  screen::set_cursor(30, 1);
  std::string eighty;
  for (int i = 0; i < 8; ++i) eighty += "0123456789";
  screen::print_text(eighty, true);
  screen::print_text("next", false);
  screen::set_cursor(0, 5);
  screen::set_cursor(61, 1);
  screen::set_cursor(5, 81);
  screen::print_text(" kept", false);
  screen::fill_rect(0, 256, 200, 263, 4);  // row 33
  screen::set_cursor(33, 2);
  screen::print_text("cells", false);
  screen::set_cursor(34, 1);
  screen::print_text("\x01\x02\xB0\xDB\x9C", false);
}

void draw_cell(int code, bool held) {
  const int x = PANEL_X + (code % PANEL_COLUMNS) * PANEL_CELL;
  const int y = PANEL_Y + (code / PANEL_COLUMNS) * PANEL_CELL;
  screen::fill_rect(x, y, x + PANEL_CELL - 2, y + PANEL_CELL - 2, held ? WHITE : 0);
  if (!held) screen::set_pixel(x + PANEL_CELL / 2 - 1, y + PANEL_CELL / 2 - 1, GREY);
}

// Redraws the squares whose key changed (all of them when `all`).
void update_panel(std::array<bool, KEYS>& shown, bool all) {
  for (int code = 0; code < KEYS; ++code) {
    const bool held = screen::key_held(code) == screen::TRUE;
    if (all || held != shown[static_cast<std::size_t>(code)]) draw_cell(code, held);
    shown[static_cast<std::size_t>(code)] = held;
  }
}

std::string codes_of(const std::string& key) {
  std::string out;
  for (unsigned char c : key) out += (out.empty() ? "" : ".") + std::to_string(c);
  return out;
}

// Text that must continue below row 60: the page moves up one text row.
void scroll_once() {
  screen::set_cursor(60, 75);
  screen::print_text("scrolled", false);
}

struct Taken {
  bool quit = false;
  bool scroll = false;
};

// Takes every queued key: one log line, and one stdout line a key.
Taken take_all() {
  Taken taken;
  std::string line;
  for (std::string key = screen::take_key(); !key.empty(); key = screen::take_key()) {
    const std::string codes = codes_of(key);
    line += (line.empty() ? "" : " ") + codes;
    std::printf("%s\n", codes.c_str());
    taken.quit = taken.quit || key == "q";
    taken.scroll = taken.scroll || key == "s";
  }
  std::fflush(stdout);
  if (!line.empty()) screen::print_text(line, true);
  return taken;
}

}  // namespace

// Beside the call whose failure it reports, so the two cannot drift apart.
const int OPEN_LINE = __LINE__ + 3;

int probe_main() {
  if (!screen::open_screen()) {
    return screen::runtime_error(screen::ERROR_ILLEGAL_FUNCTION_CALL, OPEN_LINE, __FILE_NAME__, "");
  }
  screen::hide_pointer();
  clear_over_junk();
  draw_shapes();
  print_reads();
  print_text_rules();
  screen::set_cursor(LOG_ROW, 1);
  std::array<bool, KEYS> shown{};
  update_panel(shown, true);
  for (;;) {
    if (screen::key_held(GATE) == screen::TRUE) {
      const Taken taken = take_all();
      if (taken.quit) return 0;
      if (taken.scroll) scroll_once();
      update_panel(shown, taken.scroll);
    } else {
      update_panel(shown, false);
    }
    screen::sleep_ms(1);
  }
}

}  // namespace probe
