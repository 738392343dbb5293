// A small program on the Wayland display alone for the Wayland tests: it
// opens the window with a known picture, shows a marker while Space is held
// and prints every key it takes, one line each, as the decimal codes of its
// characters ("27", "255 72"), after "ready" once the window is up. Typing
// "q" ends it; so does a lost connection (status 1). No compositor: status 2.
//
// With a file name as its argument it writes the picture (WIDTH x HEIGHT
// colour indexes) there first, for the test to compare the screen against.
// With "--animate" after it, it redraws its bottom row every pass (about
// every 10 ms), a picture that never settles.
#include <poll.h>

#include <bitset>
#include <cstdio>
#include <string>

#include "core/core.h"
#include "linux/display.h"
#include "platform/screen.h"

namespace {

constexpr int YELLOW = 14;

// All 16 colours as bars 40 x 40 along the top, a line of text on row 8,
// rectangles and a long line: single pixels of every colour next to others.
void draw_picture() {
  for (int colour = 0; colour < 16; ++colour) {
    screen::fill_rect(colour * 40, 0, colour * 40 + 39, 39, colour);
  }
  screen::set_cursor(8, 1);
  screen::print_text("UPSWING probe 0123456789 [ SPACE ] ~!@#$%^&*()", false);
  screen::outline_rect(-10, 100, 100, 200, 15);
  screen::outline_rect(300, -20, 400, 300, 10);
  screen::fill_rect(600, 440, 700, 520, 12);
  screen::line(0, 479, 639, 380, 9);
}

void draw_marker(bool held) { screen::fill_rect(560, 200, 599, 239, held ? YELLOW : 0); }

void print_key(const std::string& key) {
  std::string line;
  for (unsigned char c : key) line += (line.empty() ? "" : " ") + std::to_string(c);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool save(const char* path) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  const auto& pixels = screen::core::page().pixels;
  const bool written = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
  return std::fclose(out) == 0 && written;
}

// The updater's job, reduced: serve the connection, show what changed and
// what the display wants again.
int serve(screen::native::Display& display, bool animate) {
  bool marker = false;
  for (int pass = 0;; ++pass) {
    if (animate) screen::fill_rect(0, 479, 639, 479, pass % 2 == 0 ? 9 : 12);
    if (!display.before_wait()) return 1;
    pollfd p{display.fd(), POLLIN, 0};
    const int timeout = display.timeout_ms();
    const int ready = poll(&p, 1, timeout < 0 || timeout > 10 ? 10 : timeout);
    if (!display.dispatch(ready > 0)) return 1;
    for (std::string key = screen::take_key(); !key.empty(); key = screen::take_key()) {
      print_key(key);
      if (key == "q") return 0;
    }
    const bool held = screen::key_held(57) != 0;
    if (held != marker) draw_marker(marker = held);
    std::bitset<screen::HEIGHT> rows;
    std::uint8_t copy[screen::WIDTH * screen::HEIGHT];
    {
      std::lock_guard<std::mutex> guard(screen::core::lock());
      rows = screen::core::page().changed_rows | display.rows_wanted();
      screen::core::page().changed_rows.reset();
      std::copy(screen::core::page().pixels.begin(), screen::core::page().pixels.end(), copy);
    }
    if (rows.any()) display.show(copy, rows);
  }
}

}  // namespace

int main(int argc, char** argv) {
  screen::core::reset_page();
  draw_picture();
  if (argc > 1 && !save(argv[1])) return 3;
  auto display = screen::native::connect_wayland();
  if (!display) return 2;
  screen::native::Identity who;
  who.caption = "wayland_probe";
  who.app_id = "org.upswing.Probe";
  screen::core::page().changed_rows.reset();
  if (!display->open(who, screen::core::page().pixels.data())) return 4;
  display->hide_pointer();
  std::printf("ready\n");
  std::fflush(stdout);
  return serve(*display, argc > 2 && std::string(argv[2]) == "--animate");
}
