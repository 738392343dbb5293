// The only door from the game to the machine: an 8-bit palette page shown in a
// window, its drawing and text operations, the keyboard views, a clock, sleep
// and a random source. Nothing here names a library; each backend (SDL window,
// headless test rig) implements this contract in a file of its own.
//
// Threading: every function below except run_platform() is called from the
// game thread only. Drawing calls are atomic with respect to the window
// updater: a single call is never shown half done.
#pragma once

#include <cstdint>
#include <string>

namespace screen {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 60;
constexpr int CELL = 8;  // text cells are CELL x CELL pixels

// PC set-1 scan codes the game polls; the full table lives in the backend.
constexpr int SCAN_ESC = 1;
constexpr int SCAN_SPACE = 57;

// Truth values as the game stores them.
constexpr int TRUE = -1;
constexpr int FALSE = 0;

// --- Process -------------------------------------------------------------

// Called once, by main(). Runs `game` on the game thread while the calling
// thread serves the window; returns the game's exit status after the window
// is closed and any runtime error report has been written to stderr.
int run_platform(int (*game)());

// Called by the game right after a platform call failed. Records the runtime
// error report (written by run_platform() once the window is gone) and
// returns `number`, which the game then returns as its exit status.
// `module` is the source file's name; `routine` is "" for the main program.
int runtime_error(int number, int line, const char* module, const char* routine);

// The report for the failure at this line of this source file.
#define SCREEN_RUNTIME_ERROR(number, routine) \
  ::screen::runtime_error((number), __LINE__, __FILE_NAME__, (routine))

constexpr int ERROR_ILLEGAL_FUNCTION_CALL = 1;

// --- Screen --------------------------------------------------------------

// Called once at start-up. Opens the 640 x 480 page in a window with the
// default palette: every pixel 0, text 15 on 0, cursor at row 1 column 1,
// pen at (0, 0). Returns false, with nothing left half open, on failure.
bool open_screen();

// Called after open_screen(): hide the mouse pointer over the client area.
void hide_pointer();

// --- Drawing (all corners and end points inclusive, clipped to the page) --

void set_pixel(int x, int y, int colour);  // moves the pen to (x, y)
int read_pixel(int x, int y);              // -1 when off the page
void line(int x1, int y1, int x2, int y2, int colour);
void fill_rect(int x1, int y1, int x2, int y2, int colour);
void outline_rect(int x1, int y1, int x2, int y2, int colour);
void outline_rect_from_pen(int x2, int y2, int colour);
// Every line and rectangle leaves the pen at its second point.

// Every pixel to 0, cursor to row 1 column 1, pen to (320, 240).
void clear_screen();

// --- Text (rows 1-60, columns 1-80) ---------------------------------------

// A position outside the grid leaves the cursor where it was.
void set_cursor(int row, int column);
// Paints each character cell whole (glyph 15 on 0) at the cursor; wraps after
// column 80, scrolls the page one text row when output continues below row 60.
void print_text(const std::string& text, bool line_break);

// --- Keyboard -------------------------------------------------------------

// -1 while the key with this set-1 scan code is held, 0 otherwise.
int key_held(int scan_code);
// Takes one typed key: "" when none, one character, or "\xFF" + a second
// character for extended keys and the window's close button ("\xFF" "k").
std::string take_key();

// --- Time and chance --------------------------------------------------------

double clock_seconds();  // monotonic, arbitrary origin
void sleep_ms(int milliseconds);  // key presses do not cut it short

void seed_random(double seed);
double next_random();  // uniform in [0, 1)
double last_random();  // the value next_random() returned last

}  // namespace screen
