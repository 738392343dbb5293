// The headless backend: the core with no window, on a virtual clock. The game
// runs on the calling thread; every sleep advances the clock by exactly the
// milliseconds asked and then hands control to the test's player.
#include <cstdio>
#include <deque>
#include <utility>

#include "headless/headless.h"

namespace {

// Everything the rig remembers between calls lives in this one object, so reset() can restore all
// the defaults with a single assignment. It has no lock of its own: run_platform() calls the game
// directly and sleep_ms() calls the player directly, on the same thread.
struct Rig {
  double clock_origin = 0.0;
  long long slept_ms = 0;  // whole milliseconds keep the clock exact
  long long sleeps = 0;
  bool open = false;
  bool pointer_hidden = false;
  bool fail_open = false;
  std::function<void(int)> player;
  std::deque<double> scripted;
};

Rig& rig() {
  static Rig the_rig;
  return the_rig;
}

// The core's random hook: false means the script is empty and no value was written, so the number
// has to come from elsewhere.
bool scripted_random(double& value) {
  auto& scripted = rig().scripted;
  if (scripted.empty()) return false;
  value = scripted.front();
  scripted.pop_front();
  return true;
}

// True when all 64 pixels match the glyph. Row and column count from 1 and are not checked here,
// so the caller passes a cell on the grid and holds the page's lock. Row 2, column 3 covers y 8-15
// and x 16-23.
bool cell_shows(int row, int column, std::uint8_t code) {
  const auto& page = screen::core::page();
  const auto& rows = screen::core::glyph(code);
  for (int r = 0; r < screen::CELL; ++r) {
    const int y = (row - 1) * screen::CELL + r;
    for (int c = 0; c < screen::CELL; ++c) {
      const int x = (column - 1) * screen::CELL + c;
      // The highest bit is the leftmost pixel: column 0 shifts by 7, column 7 by 0.
      const bool ink = (rows[static_cast<std::size_t>(r)] >> (screen::CELL - 1 - c)) & 1;
      const auto pixel =
          page.pixels[static_cast<std::size_t>(y) * screen::WIDTH + static_cast<std::size_t>(x)];
      if (pixel != (ink ? 15 : 0)) return false;
    }
  }
  return true;
}

// Where glyphs are shared (NUL, space and 255 are all blank) the reader gets
// the one a person means: printable ASCII first, then the rest.
char read_cell(int row, int column) {
  for (int code = 32; code < 127; ++code) {
    if (cell_shows(row, column, static_cast<std::uint8_t>(code))) return static_cast<char>(code);
  }
  for (int code = 0; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    if (cell_shows(row, column, static_cast<std::uint8_t>(code))) return static_cast<char>(code);
  }
  return '?';
}

}  // namespace

namespace screen {

// No desktop here: the identity goes unused.
void register_app_id(const char*) {}
void register_window_icon(const std::uint8_t*, int, int) {}
void register_program_name(const char*) {}

// The game has returned before its report is fetched, so an error recorded on its way out is
// included.
int run_platform(int (*game)()) {
  const int status = game();
  rig().open = false;
  rig().pointer_hidden = false;
  const std::string report = core::error_report();
  if (!report.empty()) {
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
  }
  return status;
}

// A refused opening returns before the page is reset, leaving the page and the open flag as they
// were.
bool open_screen() {
  if (rig().fail_open) return false;
  core::reset_page();
  rig().open = true;
  return true;
}

void hide_pointer() {
  if (rig().open) rig().pointer_hidden = true;
}

double clock_seconds() { return headless::now(); }

// A negative time counts as 0, yet still adds a sleep and calls the player. The clock moves first,
// so the player sees the time after the sleep. No lock is held during the call, because hold(),
// type() and the page readers take it themselves.
void sleep_ms(int milliseconds) {
  const int ms = milliseconds < 0 ? 0 : milliseconds;
  rig().slept_ms += ms;
  ++rig().sleeps;
  if (rig().player) rig().player(ms);
}

}  // namespace screen

namespace headless {

// The origin is set after the fresh Rig replaces the old one, which would otherwise wipe it back
// to 0.
void reset(double clock_origin) {
  screen::core::reset_core();
  rig() = Rig{};
  rig().clock_origin = clock_origin;
  screen::core::set_random_hook(scripted_random);
}

void set_player(std::function<void(int slept_ms)> player) { rig().player = std::move(player); }

void fail_open(bool fail) { rig().fail_open = fail; }

// Replaces values still waiting from an earlier script instead of adding to them.
void script_random(std::vector<double> values) {
  rig().scripted.assign(values.begin(), values.end());
  screen::core::set_random_hook(scripted_random);
}

// With an origin of 100 and 1500 ms slept, this gives 101.5.
double now() { return rig().clock_origin + static_cast<double>(rig().slept_ms) / 1000.0; }
long long sleeps() { return rig().sleeps; }
bool screen_is_open() { return rig().open; }
bool pointer_hidden() { return rig().pointer_hidden; }

// Only marks the key as held; the typed character is queued separately by type().
void hold(int scan_code) {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  screen::core::keyboard().press(scan_code, screen::core::KEYBOARD);
}

void release(int scan_code) {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  screen::core::keyboard().release(scan_code, screen::core::KEYBOARD);
}

void type(const std::string& key) {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  screen::core::keyboard().push(key);
}

std::size_t queued() {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  return screen::core::keyboard().queued();
}

int pixel(int x, int y) { return screen::read_pixel(x, y); }

std::vector<std::uint8_t> page() {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  const auto& pixels = screen::core::page().pixels;
  return {pixels.begin(), pixels.end()};
}

// One lock spans the whole read, as read_cell() takes none. Reading stops at the first cell off
// the grid: column 78 with length 5 gives three characters, column 0 gives none.
std::string text_at(int row, int column, int length) {
  std::string text;
  std::lock_guard<std::mutex> guard(screen::core::lock());
  for (int i = 0; i < length; ++i) {
    const int c = column + i;
    if (row < 1 || row > screen::TEXT_ROWS || c < 1 || c > screen::TEXT_COLUMNS) break;
    text += read_cell(row, c);
  }
  return text;
}

screen::core::Point pen() {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  return screen::core::page().pen;
}

int cursor_row() {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  return screen::core::page().cursor_row;
}

int cursor_column() {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  return screen::core::page().cursor_column;
}

}  // namespace headless
