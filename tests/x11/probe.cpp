// A small program on the real window backend for the X11 tests: it opens the
// screen through platform/screen.h, draws a known picture, shows a marker
// while Space is held and prints every key it takes, one line each, as the
// decimal codes of its characters ("27", "255 72"). Typing "q" ends it.
//
// With a file name as its argument it also writes the page it drew (WIDTH x
// HEIGHT colour indexes) there, for the test to compare the window against.
#include <cstdio>
#include <string>

#include "app/identity.h"
#include "core/core.h"
#include "platform/screen.h"

namespace {

constexpr int BAR = 40;
constexpr int YELLOW = 14;

const char* dump_path = nullptr;

// All 16 colours as bars 40 x 40 along the top, a line of text on row 8,
// rectangles crossing the left, top, right and bottom edges, a long line.
void draw_picture() {
  for (int colour = 0; colour < 16; ++colour) {
    screen::fill_rect(colour * BAR, 0, colour * BAR + BAR - 1, BAR - 1, colour);
  }
  screen::set_cursor(8, 1);
  screen::print_text("UPSWING probe 0123456789 [ SPACE ] ~!@#$%^&*()", false);
  screen::outline_rect(-10, 100, 100, 200, 15);  // left side off the page
  screen::outline_rect(300, -20, 400, 300, 10);  // top side off the page
  screen::fill_rect(600, 440, 700, 520, 12);     // crosses the bottom-right corner
  screen::outline_rect(620, 300, 660, 340, 11);  // right side off the page
  screen::line(0, 479, 639, 380, 9);
}

// The Space marker: a yellow square at (560, 200)-(599, 239), or black.
void draw_marker(bool held) { screen::fill_rect(560, 200, 599, 239, held ? YELLOW : 0); }

void dump_page() {
  if (dump_path == nullptr) return;
  std::FILE* out = std::fopen(dump_path, "wb");
  if (out == nullptr) return;
  {
    std::lock_guard<std::mutex> guard(screen::core::lock());
    const auto& pixels = screen::core::page().pixels;
    std::fwrite(pixels.data(), 1, pixels.size(), out);
  }
  std::fclose(out);
}

void print_key(const std::string& key) {
  std::string line;
  for (unsigned char c : key) line += (line.empty() ? "" : " ") + std::to_string(c);
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int probe_main() {
  if (!screen::open_screen()) return SCREEN_RUNTIME_ERROR(screen::ERROR_ILLEGAL_FUNCTION_CALL, "");
  screen::hide_pointer();
  draw_picture();
  dump_page();
  std::printf("ready\n");
  std::fflush(stdout);

  bool marked = false;
  for (;;) {
    const bool held = screen::key_held(screen::SCAN_SPACE) == screen::TRUE;
    if (held != marked) {
      draw_marker(held);
      marked = held;
    }
    const std::string key = screen::take_key();
    if (!key.empty()) {
      print_key(key);
      if (key == "q") return 0;
    }
    screen::sleep_ms(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) dump_path = argv[1];
  register_identity();
  return screen::run_platform(probe_main);
}
