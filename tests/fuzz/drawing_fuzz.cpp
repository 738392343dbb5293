// libFuzzer target: arbitrary coordinates, colours, corner orders and strings
// fed to every drawing and text call of screen.h on the headless backend.
// After each call it checks what the call may and must have drawn, the pen,
// the changed-row marks and the cursor; the sanitizers catch the rest.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "headless/headless.h"

namespace {

using screen::HEIGHT;
using screen::WIDTH;
// A difference of two int coordinates can need 33 bits, so the products in line_case outgrow 64
// bits. The __extension__ keeps pedantic builds from warning about the non-standard type.
__extension__ typedef __int128 Wide;

using Pixels = std::array<std::uint8_t, WIDTH * HEIGHT>;

// Aborting turns a broken rule into a crash, which libFuzzer reports together with the input that
// led to it.
[[noreturn]] void fail(const char* what, long long a = 0, long long b = 0) {
  std::fprintf(stderr, "invariant broken: %s (%lld, %lld)\n", what, a, b);
  std::abort();
}

// The two numbers are printed on failure only and mean what the caller puts there, mostly a point
// or a row.
void check(bool ok, const char* what, long long a = 0, long long b = 0) {
  if (!ok) fail(what, a, b);
}

bool on_page(long long x, long long y) { return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT; }

const Pixels& pixels() { return screen::core::page().pixels; }
// There is no bounds check here, so callers clamp to the page or ask on_page first.
int at(int x, int y) { return pixels()[static_cast<std::size_t>(y * WIDTH + x)]; }

// Coordinates from the whole int range, around the page, or at its edges.
int coordinate(FuzzedDataProvider& in, int size) {
  // Plain random ints would hardly ever land on the page, so three of the four choices stay near
  // it. For a size of 100 they give -200 to 300, then -3 to 3 or 96 to 102, then 0 to 99.
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return in.ConsumeIntegral<int>();
    case 1:
      return in.ConsumeIntegralInRange(-2 * size, 3 * size);
    case 2:
      return in.ConsumeIntegralInRange(-3, 3) + (in.ConsumeBool() ? 0 : size - 1);
    default:
      return in.ConsumeIntegralInRange(0, size - 1);
  }
}

// Every pixel that changed lies where the call may draw, has the call's colour
// (text: the text colour or its background) and sits in a row marked changed.
constexpr int TEXT_COLOURS = -1;

// Every changed row is marked. Where each pixel is written at most once (all
// but text that scrolls, which may paint a row and then move its old pixels
// back) the marks are exact: an unchanged row is not marked either.
enum class Writes { ONCE, MAYBE_TWICE };

// Compares whole rows with the snapshot taken before the call. It relies on the marks having been
// cleared at that same moment, otherwise marks left by an earlier call would count against this
// one.
void check_marks(const Pixels& before, Writes writes) {
  const auto& marks = screen::core::page().changed_rows;
  for (int y = 0; y < HEIGHT; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * WIDTH;
    const bool changed = std::memcmp(&before[row], &pixels()[row], WIDTH) != 0;
    const bool marked = marks.test(static_cast<std::size_t>(y));
    check(marked || !changed, "changed row not marked", y);
    // Painting a row in the colours it already has must therefore leave it unmarked.
    if (writes == Writes::ONCE) check(changed || !marked, "unchanged row marked", y);
  }
}

// Judges only pixels that differ from the snapshot. A pixel the call forgot, or one that already
// had the colour, goes unnoticed here, which is why the cases check separately what must have been
// drawn.
template <typename MayDraw>
void check_changes(const Pixels& before, int colour, MayDraw may_draw) {
  check_marks(before, Writes::ONCE);
  for (int y = 0; y < HEIGHT; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * WIDTH;
    if (std::memcmp(&before[row], &pixels()[row], WIDTH) == 0) continue;
    for (int x = 0; x < WIDTH; ++x) {
      const std::size_t i = row + static_cast<std::size_t>(x);
      if (before[i] == pixels()[i]) continue;
      check(may_draw(x, y), "pixel drawn where it may not be", x, y);
      const bool right_colour = colour == TEXT_COLOURS ? (pixels()[i] == 15 || pixels()[i] == 0)
                                                       : pixels()[i] == (colour & 255);
      check(right_colour, "pixel drawn in the wrong colour", x, y);
    }
  }
}

// Takes the last point the call was given, on the page or not: the pen is expected to go there
// unclamped.
void check_pen(long long x, long long y) {
  const auto pen = headless::pen();
  check(pen.x == x && pen.y == y, "pen not at the second point", pen.x, pen.y);
}

// All four edges belong to the rectangle, so equal left and right still make it one pixel wide.
struct Rect {
  int left, top, right, bottom;
};
Rect normalised(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Corners come in any order. The first check finds pixels outside the rectangle, the loops after
// it find gaps inside.
void fill_case(FuzzedDataProvider& in, const Pixels& before) {
  const int x1 = coordinate(in, WIDTH), y1 = coordinate(in, HEIGHT);
  const int x2 = coordinate(in, WIDTH), y2 = coordinate(in, HEIGHT);
  const int colour = in.ConsumeIntegral<int>();
  screen::fill_rect(x1, y1, x2, y2, colour);
  const Rect r = normalised(x1, y1, x2, y2);
  auto inside = [&](int x, int y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
  };
  check_changes(before, colour, inside);
  // Clamping keeps at() on the page and the loops short even for corners at the ends of the int
  // range. A rectangle wholly off the page gives an empty loop.
  for (int y = std::max(r.top, 0); y <= std::min(r.bottom, HEIGHT - 1); ++y) {
    for (int x = std::max(r.left, 0); x <= std::min(r.right, WIDTH - 1); ++x) {
      // Only the low byte of the colour counts: 300 must read back as 44.
      check(at(x, y) == (colour & 255), "fill left a pixel out", x, y);
    }
  }
  check_pen(x2, y2);
}

void outline_case(FuzzedDataProvider& in, const Pixels& before, bool from_pen) {
  int x1 = coordinate(in, WIDTH), y1 = coordinate(in, HEIGHT);
  if (from_pen) {
    // Read before the call, because drawing moves the pen. Earlier cases may have left it far off
    // the page, so this start is as wild as a random one.
    x1 = headless::pen().x;
    y1 = headless::pen().y;
  }
  const int x2 = coordinate(in, WIDTH), y2 = coordinate(in, HEIGHT);
  const int colour = in.ConsumeIntegral<int>();
  if (from_pen) {
    screen::outline_rect_from_pen(x2, y2, colour);
  } else {
    screen::outline_rect(x1, y1, x2, y2, colour);
  }
  const Rect r = normalised(x1, y1, x2, y2);
  auto on_border = [&](int x, int y) {
    const bool in_x = x >= r.left && x <= r.right, in_y = y >= r.top && y <= r.bottom;
    return ((y == r.top || y == r.bottom) && in_x) || ((x == r.left || x == r.right) && in_y);
  };
  check_changes(before, colour, on_border);
  // A side off the page is skipped, not moved to the edge: clipping must not draw a border where
  // the rectangle has none. In a flat rectangle both sides are the same row, checked twice.
  for (int side_y : {r.top, r.bottom}) {
    if (side_y < 0 || side_y >= HEIGHT) continue;
    for (int x = std::max(r.left, 0); x <= std::min(r.right, WIDTH - 1); ++x) {
      check(at(x, side_y) == (colour & 255), "outline row left a pixel out", x, side_y);
    }
  }
  for (int side_x : {r.left, r.right}) {
    if (side_x < 0 || side_x >= WIDTH) continue;
    for (int y = std::max(r.top, 0); y <= std::min(r.bottom, HEIGHT - 1); ++y) {
      check(at(side_x, y) == (colour & 255), "outline column left a pixel out", side_x, y);
    }
  }
  check_pen(x2, y2);
}

void line_case(FuzzedDataProvider& in, const Pixels& before) {
  const int x1 = coordinate(in, WIDTH), y1 = coordinate(in, HEIGHT);
  const int x2 = coordinate(in, WIDTH), y2 = coordinate(in, HEIGHT);
  const int colour = in.ConsumeIntegral<int>();
  screen::line(x1, y1, x2, y2, colour);
  // Any Bresenham-style line stays within half a pixel of the true line
  // along its minor axis, and within the end points' box.
  const Wide dx = Wide{x2} - x1, dy = Wide{y2} - y1;
  const Wide adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const Rect box = normalised(x1, y1, x2, y2);
  auto near_line = [&](int x, int y) {
    if (x < box.left || x > box.right || y < box.top || y > box.bottom) return false;
    // The cross product divided by the longer axis is the distance from the true line along the
    // shorter one; comparing doubled integers avoids the division. From (0, 0) to (4, 2), the
    // pixel (1, 1) gives 4 - 2 = 2, and 2 * 2 <= 4 passes; (1, 2) gives 8 - 2 = 6, and 12 fails.
    // When both ends coincide everything is 0 and the box alone leaves one point.
    Wide cross = (Wide{y} - y1) * dx - (Wide{x} - x1) * dy;
    if (cross < 0) cross = -cross;
    return 2 * cross <= std::max(adx, ady);
  };
  check_changes(before, colour, near_line);
  // near_line says where pixels may be; these two checks say which must be there, as far as the
  // ends are on the page.
  if (on_page(x1, y1)) check(at(x1, y1) == (colour & 255), "line missed its start", x1, y1);
  if (on_page(x2, y2)) check(at(x2, y2) == (colour & 255), "line missed its end", x2, y2);
  check_pen(x2, y2);
}

void pixel_case(FuzzedDataProvider& in, const Pixels& before) {
  const int x = coordinate(in, WIDTH), y = coordinate(in, HEIGHT);
  const int colour = in.ConsumeIntegral<int>();
  screen::set_pixel(x, y, colour);
  check_changes(before, colour, [&](int px, int py) { return px == x && py == y; });
  if (on_page(x, y)) check(at(x, y) == (colour & 255), "pixel not set", x, y);
  // Off the page the answer must be -1, which no colour can be, since those read back as 0 to 255.
  check(screen::read_pixel(x, y) == (on_page(x, y) ? (colour & 255) : -1), "read back", x, y);
  check_pen(x, y);
}

void text_case(FuzzedDataProvider& in, const Pixels& before) {
  if (in.ConsumeBool()) {
    const int row =
        in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(-1, 62);
    const int column =
        in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(-1, 82);
    const int old_row = headless::cursor_row(), old_column = headless::cursor_column();
    screen::set_cursor(row, column);
    // One bad coordinate rejects both: row 5 with column 81 leaves row and column as they were.
    const bool valid = row >= 1 && row <= 60 && column >= 1 && column <= 80;
    check(headless::cursor_row() == (valid ? row : old_row), "cursor row", row, column);
    check(headless::cursor_column() == (valid ? column : old_column), "cursor column", row, column);
  }
  const std::string text = in.ConsumeRandomLengthString(300);
  const bool line_break = in.ConsumeBool();
  const int start_row = headless::cursor_row();
  // Where the cursor must end and whether the page had to scroll.
  int row = start_row, column = headless::cursor_column();
  bool scrolled = false;
  auto next_line = [&] {
    column = 1;
    if (row < screen::TEXT_ROWS)
      ++row;
    else
      scrolled = true;
  };
  // Each byte takes one cell, control characters included. Wrapping waits for the next character:
  // from column 80, "a" leaves the cursor at 81, and only a "b" after it moves to the next line
  // and ends at column 2. A full last row thus does not scroll until more follows.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (column > screen::TEXT_COLUMNS) next_line();
    ++column;
  }
  if (line_break) next_line();

  screen::print_text(text, line_break);
  check(headless::cursor_row() == row && headless::cursor_column() == column, "cursor after print",
        headless::cursor_row(), headless::cursor_column());
  check(row >= 1 && row <= 60 && column >= 1 && column <= 81, "cursor off the grid", row, column);
  // Scrolling moves old pixels of any colour all over the page, so only the marks can still be
  // checked.
  if (scrolled) {
    check_marks(before, Writes::MAYBE_TWICE);
    return;
  }
  // Text rows count from 1: a print from row 3 to row 4 may touch y from 2 * CELL to 4 * CELL - 1,
  // at any x.
  const int first_y = (start_row - 1) * screen::CELL, last_y = row * screen::CELL - 1;
  check_changes(before, TEXT_COLOURS, [&](int, int y) { return y >= first_y && y <= last_y; });
}

void keys_case(FuzzedDataProvider& in) {
  const int code =
      in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(-2, 258);
  if (in.ConsumeBool())
    headless::hold(code);
  else
    headless::release(code);
  const int held = screen::key_held(code);
  // Codes outside 0 to 255 must read as not held, even just after hold() was called with them.
  check(held == 0 || (held == -1 && code >= 0 && code < 256), "held-key value", code, held);
  // The queue lives on between operations of one input, so repeated rounds can push it against its
  // limit.
  for (int n = in.ConsumeIntegralInRange(0, 20); n > 0; --n)
    headless::type(in.ConsumeRandomLengthString(3));
  check(headless::queued() <= screen::core::Keyboard::QUEUE_LIMIT, "queue over its limit",
        static_cast<long long>(headless::queued()));
  if (in.ConsumeBool()) screen::take_key();
}

void random_case(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) screen::seed_random(in.ConsumeFloatingPoint<double>());
  const double v = screen::next_random();
  // A NaN fails both comparisons, so it is caught here too.
  check(v >= 0.0 && v < 1.0, "random value outside [0, 1)");
  check(screen::last_random() == v, "last_random differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Starting afresh makes a run depend on its input alone, so a crash can be replayed.
  headless::reset();
  if (!screen::open_screen()) fail("open_screen");
  FuzzedDataProvider in(data, size);
  // Static keeps a whole page of pixels off the stack; it is overwritten before each operation, so
  // nothing carries over.
  static Pixels before;
  for (int op = 0; op < 24 && in.remaining_bytes() > 0; ++op) {
    before = pixels();
    // Cleared together with the snapshot, so that the marks seen afterwards belong to this one
    // call.
    screen::core::page().changed_rows.reset();
    switch (in.ConsumeIntegralInRange(0, 9)) {
      case 0:
        pixel_case(in, before);
        break;
      case 1:
        line_case(in, before);
        break;
      case 2:
        fill_case(in, before);
        break;
      case 3:
        outline_case(in, before, false);
        break;
      case 4:
        outline_case(in, before, true);
        break;
      case 5:
        text_case(in, before);
        break;
      case 6:
        screen::clear_screen();
        check(std::all_of(pixels().begin(), pixels().end(), [](auto p) { return p == 0; }),
              "clear left a pixel");
        check(headless::cursor_row() == 1 && headless::cursor_column() == 1, "clear: cursor");
        // Clearing also sends the pen to a fixed point, wherever it was before.
        check_pen(320, 240);
        break;
      case 7:
        keys_case(in);
        break;
      case 8:
        random_case(in);
        break;
      default: {
        const int x = coordinate(in, WIDTH), y = coordinate(in, HEIGHT);
        const int value = screen::read_pixel(x, y);
        check(value == (on_page(x, y) ? at(x, y) : -1), "read_pixel", x, y);
        break;
      }
    }
  }
  return 0;
}
