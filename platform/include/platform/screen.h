// The only door from the game to the machine: an 8-bit palette page shown in a
// window, its drawing and text operations, the keyboard views, a clock, sleep
// and a random source. Nothing here names a library.
//
// Who implements what: drawing, text, the key views, the random source and the
// error report are the shared core (platform/core/). Each backend supplies the
// rest -- the list is in platform/core/core.h -- the desktop windows in
// platform/linux/ and platform/sdl/, the page in platform/web/, the test rig
// in platform/headless/.
//
// Threading: every function below except run_platform() is called by the game
// thread only. Drawing calls never wait for the window: each takes the page's
// lock for the length of one call, marks the rows it changed and wakes the
// window updater, which shows those rows within a few milliseconds (and in any
// case within about 10 ms). A single call is never shown half done; a run of
// calls (a stage being built) may be shown part-way.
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

// key_held()'s answers: -1 for a key held, 0 for one that is not.
constexpr int TRUE = -1;
constexpr int FALSE = 0;

// --- Process -------------------------------------------------------------

// Called by main(), before run_platform(): who the program is on a desktop.
// `app_id` names the window's class (X11 WM_CLASS, Wayland app id) after the
// desktop entry; nullptr or "" leaves the backend's default. The string must
// outlive run_platform().
void register_app_id(const char* app_id);

// Called by main(), before run_platform(): the window's icon, `width` x
// `height` pixels of 8-bit R, G, B, A, row by row from the top left. The
// pixels are the caller's and must outlive run_platform(); the backend shows
// them once the first picture is up. Not called: no icon of ours.
void register_window_icon(const std::uint8_t* rgba, int width, int height);

// Called by main(), before run_platform(), with argv[0] (nullptr or "" when
// the program was started without one): the window is captioned after the
// name the program was started by (a symlink's own name, say), the
// executable's file only when there is none. The string must outlive
// run_platform().
void register_program_name(const char* argv0);

// Called once, by main(), with the game flow. A desktop backend runs `game` on
// a thread of its own and makes the calling (main) thread the window's
// updater; the headless backend runs `game` on the calling thread. Either way it
// returns the game's exit status after the window is closed and any runtime
// error report has been written to stderr.
int run_platform(int (*game)());

// Called by the game right after a platform call failed. Records the runtime
// error report (written by run_platform() once the window is gone) and
// returns `number`, which the game then returns as its exit status. `module`
// is the source file's name; the report names it without folder or extension
// ("game_flow"). `routine` is "" for the main program.
int runtime_error(int number, int line, const char* module, const char* routine);

// The report for the failure at this line of this source file.
#define SCREEN_RUNTIME_ERROR(number, routine) \
  ::screen::runtime_error((number), __LINE__, __FILE_NAME__, (routine))

constexpr int ERROR_ILLEGAL_FUNCTION_CALL = 1;

// --- Screen --------------------------------------------------------------

// Called once at start-up, after seed_random(). Opens the 640 x 480 page in a
// window (a desktop backend creates the window only now) with the default
// palette: every pixel 0, text 15 on 0, cursor at row 1 column 1, pen at
// (0, 0). Returns false, with nothing left half open, when neither a window
// nor a full-screen display can be set up.
bool open_screen();

// Called once, right after open_screen(): hide the mouse pointer while it is
// over the client area.
void hide_pointer();

// --- Drawing (all corners and end points inclusive, clipped to the page) --
// Called by the game whenever it draws; only the low 8 bits of a colour count.

void set_pixel(int x, int y, int colour);  // moves the pen to (x, y)
int read_pixel(int x, int y);              // -1 when off the page
void line(int x1, int y1, int x2, int y2, int colour);
void fill_rect(int x1, int y1, int x2, int y2, int colour);
// Each side is drawn only if its own row or column is on the page.
void outline_rect(int x1, int y1, int x2, int y2, int colour);
void outline_rect_from_pen(int x2, int y2, int colour);
// Every line and rectangle leaves the pen at its second point.

// Every pixel to 0, cursor to row 1 column 1, pen to (320, 240).
void clear_screen();

// --- Text (rows 1-60, columns 1-80) ---------------------------------------

// A position outside the grid leaves the cursor where it was.
void set_cursor(int row, int column);
// Paints each character cell whole (glyph 15 on 0) at the cursor. After
// column 80 the next character wraps to the next row (a line break right
// after the 80th character moves one row, not two); output that must continue
// below row 60 scrolls the page up one text row.
void print_text(const std::string& text, bool line_break);

// --- Keyboard -------------------------------------------------------------
// Both views are kept current by the backend while the game sleeps.

// Polled by the game: -1 while the key with this set-1 scan code is held, 0
// otherwise (and for codes outside 0-255). While the window lacks the focus,
// or is minimised, every key reads as released.
int key_held(int scan_code);
// Polled by the game: takes one typed key, oldest first, from a queue that
// keeps the 15 newest. "" when none, one character for a typed character
// (Esc "\x1b"), or "\xFF" + a second character for extended keys and the
// window's close button ("\xFF" "k").
std::string take_key();

// --- Time and chance --------------------------------------------------------

double clock_seconds();           // seconds, monotonic, arbitrary origin
void sleep_ms(int milliseconds);  // key presses do not cut it short

// Called once at start-up with the clock's reading: word 0 of the Mersenne
// Twister is the seed truncated toward zero (mod 2^32).
void seed_random(double seed);
double next_random();  // uniform in [0, 1): a 32-bit output / 2^32
double last_random();  // the value next_random() returned last (0 before any)

}  // namespace screen
