// What every backend shares: the page with its pen, cursor and changed-row
// marks, the key states and queue, the random source and the error report.
// Backends include this; the game never does (it sees only screen.h).
//
// What a backend provides (each in its own folder beside core/, one target
// each: headless/, sdl/, ...), the rest of screen.h being the core's:
//   run_platform(game)        runs the game; owns the window's whole life
//   open_screen()             calls reset_page(), then shows the page
//   hide_pointer()            the pointer over the window, hidden
//   clock_seconds()           a monotonic clock
//   sleep_ms(ms)              the game thread's pause
//   register_app_id(id)       kept for the window (may be ignored)
//   register_window_icon(...) kept for the window (may be ignored)
//   register_program_name(a) kept for the caption (may be ignored)
// and, while its screen is open: shows every row the drawing marks (the marks
// are exact, so a marked row is one whose pixels changed and an unmarked row
// needs no upload), keeps keyboard() current (press/release by set-1 scan
// code and source, push() of typed keys, focus() as the focus comes and goes),
// and sets a draw hook if it wants to hear of drawing at once.
//
// Locking: page() and keyboard() are guarded by lock(). The drawing and text
// functions of screen.h take the lock themselves for the length of one call,
// then call the draw hook (outside the lock) so a backend can wake its updater.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace screen::core {

struct Point {
  int x = 0;
  int y = 0;
};

// What drawing moves beside the page's pixels.
struct PageState {
  // Rows whose pixels changed since the backend last took them: set by
  // drawing only where a pixel's value changed, and whole by reset_page();
  // cleared by the backend as it shows them.
  std::bitset<HEIGHT> changed_rows;
  Point pen{0, 0};
  int cursor_row = 1;     // 1..60
  int cursor_column = 1;  // 1..80, or 81 while a wrap is pending
  std::uint8_t text_colour = 15;
  std::uint8_t text_background = 0;
  // The character each text cell shows, row by row (0: none known), for a
  // backend that gives the screen's words to a screen reader. A cell keeps
  // its character while its pixels stay as printed: a drawing that changes
  // one of them forgets it. Rows whose characters changed since the backend
  // last took them are marked, as pixel rows are.
  std::array<char, TEXT_ROWS * TEXT_COLUMNS> text{};
  std::bitset<TEXT_ROWS> changed_text;
};

// The 640 x 480 page of colour indexes and that state. Made with Page{}
// (every pixel 0) or, the one page() keeps, in static storage, which is zero
// before it is made: the pixels have no initializer, so that their 300 KB of
// zeros are no constant in the program file.
struct Page : PageState {
  std::array<std::uint8_t, WIDTH * HEIGHT> pixels;

  // Every write goes through these two, so a row is marked exactly when one
  // of its pixels takes a new value. The caller has cut x and y to the page.
  void put(int x, int y, std::uint8_t colour) {
    std::uint8_t& pixel = pixels[static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x)];
    if (pixel == colour) return;
    pixel = colour;
    changed_rows.set(static_cast<std::size_t>(y));
    forget_text(y, x, x);
  }
  void fill(int y, int x1, int x2, std::uint8_t colour) {  // columns x1..x2
    auto* first = &pixels[static_cast<std::size_t>(y) * WIDTH + static_cast<std::size_t>(x1)];
    const auto count = static_cast<std::size_t>(x2 - x1 + 1);
    // Already all `colour`: the first is, and each equals the next (memcmp
    // runs this far faster than a loop that may stop early).
    if (*first == colour && std::memcmp(first, first + 1, count - 1) == 0) return;
    std::memset(first, colour, count);
    changed_rows.set(static_cast<std::size_t>(y));
    forget_text(y, x1, x2);
  }
  // The character of the cell at text row `row`, column `column` (both from
  // 1), marking its row when it changes.
  void set_text(int row, int column, char code) {
    char& cell = text[static_cast<std::size_t>((row - 1) * TEXT_COLUMNS + column - 1)];
    if (cell == code) return;
    cell = code;
    changed_text.set(static_cast<std::size_t>(row - 1));
  }

 private:
  void forget_text(int y, int x1, int x2) {
    for (int column = x1 / CELL; column <= x2 / CELL; ++column)
      set_text(y / CELL + 1, column + 1, 0);
  }
};

// Who holds a key: the keyboard (one source: its repeats hold again what it
// already holds), each pointer (the mouse, a touch, a pen) and each game
// controller, by an id of the backend's choosing.
struct Source {
  enum class Kind : std::uint8_t { KEYBOARD, POINTER, CONTROLLER };
  Kind kind = Kind::KEYBOARD;
  int id = 0;
  bool operator==(const Source& other) const { return kind == other.kind && id == other.id; }
};
inline constexpr Source KEYBOARD{};
constexpr Source pointer(int id) { return {Source::Kind::POINTER, id}; }
constexpr Source controller(int id) { return {Source::Kind::CONTROLLER, id}; }

// Both keyboard views: the keys held, by set-1 scan code (0..255), and the
// queue of typed keys. A key is held while any source holds it, so one of
// two hands letting go leaves it down.
class Keyboard {
 public:
  static constexpr std::size_t QUEUE_LIMIT = 15;

  // True when `source` did not hold the key already: a new press, not a
  // repeat (a backend queues a button's character only then).
  bool press(int scan_code, Source source);
  // A button that stands for a key (a controller's A or the mouse's left
  // button for Space, a controller's Back for Esc): press() by `source`, and
  // on a new press the key's character (" " or Esc) queued, unless `typing`
  // is false.
  void press_button(int scan_code, Source source, bool typing = true);
  // Lets go of the source's hold; the key is released when none is left. A
  // source that holds nothing changes nothing.
  void release(int scan_code, Source source);
  void release_all();               // window minimised, page hidden: every hold
  void release_all(Source source);  // a controller unplugged: what it held
  bool held(int scan_code) const;

  // The window's focus. Lost: every key reads released; the keyboard's and
  // the pointers' holds are let go of (their releases may go elsewhere) and
  // the controllers' set aside, as are their presses until the focus is
  // back (new presses none: they type nothing). Gained: the keyboard's
  // holds are let go of (pressed for another window), a pointer's stays
  // (the click that focuses the window comes before the focus) and the
  // controllers' come back, less those let go of meanwhile.
  void focus(bool gained);

  void push(std::string key);  // drops the oldest beyond QUEUE_LIMIT
  std::string take();          // "" when empty
  std::size_t queued() const { return queue_.size(); }

 private:
  struct Hold {
    int scan_code;
    Source source;
    bool aside;  // a controller's, while the focus is elsewhere
  };
  template <typename Test>
  void let_go_if(Test test);

  std::vector<Hold> holds_;  // a handful at most: a list beats a table
  bool focused_ = true;
  std::deque<std::string> queue_;  // oldest first
};

std::mutex& lock();
Page& page();          // guarded by lock()
Keyboard& keyboard();  // guarded by lock()

// A backend's open_screen() calls this (under no lock) to start from a fresh
// page, exactly as a newly opened screen must look. Keys are left alone: one
// held before the screen opened is still held.
void reset_page();

// Called after every drawing or text call, outside the lock. nullptr: none.
void set_draw_hook(void (*hook)());
// Calls the draw hook if one is set. The core's drawing calls end with it.
void notify_drawn();

// Asked by next_random() first: a hook that stores a value in `value` and
// returns true supplies the next random value in place of the generator
// (which then does not advance). nullptr: none. Game thread only.
using RandomHook = bool (*)(double& value);
void set_random_hook(RandomHook hook);

// Back to a just-started process: fresh page, no keys held or queued, the
// generator as if seeded with 0 and last_random() 0, no error report, no
// hooks. For test rigs that run many games in one process.
void reset_core();
void reset_random();  // the random part of reset_core()

// The 256-entry default palette as 8-bit R, G, B.
struct Rgb {
  std::uint8_t r, g, b;
};
const std::array<Rgb, 256>& palette();

// The 8 x 8 glyph of a code page 437 character: 8 rows, MSB leftmost.
const std::array<std::uint8_t, 8>& glyph(std::uint8_t code);

// The runtime error report recorded by screen::runtime_error(), "" if none.
// run_platform() writes it to stderr after tearing the window down.
std::string error_report();
void clear_error_report();

}  // namespace screen::core
