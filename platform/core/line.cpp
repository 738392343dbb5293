// The clipped line. Its pixels are those of the whole unclipped line, kept
// where they fall on the page: at major-axis step i (0..D, D the longer of the
// two spans, m the shorter) the minor axis has moved floor((2*i*m + D) / (2*D))
// pixels, i.e. i*m/D rounded with halves away from the start point. The step
// range is cut to the page first, so any int end points cost at most one pass
// across the page and never overflow.
#include <algorithm>

#include "core/core.h"

namespace screen {

namespace {

// i*m can reach 2^64 for end points at opposite ends of the int range.
__extension__ typedef __int128 Wide;

struct Axis {
  long long start;  // coordinate at step 0
  long long step;   // -1, 0 or +1 per major step (minor: per minor move)
  long long span;   // |end - start|
  long long limit;  // the page's size along this axis
};

Axis axis(int from, int to, int limit) {
  const long long span = static_cast<long long>(to) - from;
  return {from, span > 0 ? 1 : (span < 0 ? -1 : 0), span < 0 ? -span : span, limit};
}

// Plots every on-page pixel of the line; `major_is_x` says which axis moves
// every step.
void draw_line(core::Page& page, const Axis& major, const Axis& minor, bool major_is_x,
               std::uint8_t colour) {
  const long long d = major.span;
  // Steps whose major coordinate lies on the page.
  long long first = 0, last = d;
  if (major.step >= 0) {
    first = std::max(first, -major.start);
    last = std::min(last, major.limit - 1 - major.start);
  } else {
    first = std::max(first, major.start - (major.limit - 1));
    last = std::min(last, major.start);
  }
  if (first > last) return;

  const long long twice_d = 2 * std::max(d, 1LL);  // a single point has d = 0
  const Wide numerator = Wide{2} * first * minor.span + d;
  long long moved = static_cast<long long>(numerator / twice_d);
  long long remainder = static_cast<long long>(numerator % twice_d);
  for (long long i = first; i <= last; ++i) {
    const long long a = major.start + major.step * i;
    const long long b = minor.start + minor.step * moved;
    if (b >= 0 && b < minor.limit) {
      const int x = static_cast<int>(major_is_x ? a : b);
      const int y = static_cast<int>(major_is_x ? b : a);
      page.put(x, y, colour);
    }
    remainder += 2 * minor.span;
    if (remainder >= twice_d) {
      remainder -= twice_d;
      ++moved;
    }
  }
}

}  // namespace

void line(int x1, int y1, int x2, int y2, int colour) {
  {
    std::lock_guard<std::mutex> guard(core::lock());
    core::Page& page = core::page();
    const Axis ax = axis(x1, x2, WIDTH), ay = axis(y1, y2, HEIGHT);
    const auto index = static_cast<std::uint8_t>(colour);
    if (ax.span >= ay.span) {
      draw_line(page, ax, ay, true, index);
    } else {
      draw_line(page, ay, ax, false, index);
    }
    page.pen = {x2, y2};
  }
  core::notify_drawn();
}

}  // namespace screen
