// The clipped line: hand-worked cases, then a comparison with Bresenham's
// incremental algorithm walked over the whole unclipped line (ties take the
// diagonal step), for many lines crossing the page's edges.
#include <climits>
#include <random>
#include <set>

#include "page_fixture.h"

namespace {

constexpr int C = 12;

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  std::vector<Box> drawn;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) { return out << c.name; }

class Line : public PageTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(Line, DrawsTheOnPagePartAndLeavesThePenAtTheSecondPoint) {
  const LineCase& c = GetParam();
  screen::line(c.x1, c.y1, c.x2, c.y2, C);
  EXPECT_TRUE(shows_only(c.drawn, C));
  EXPECT_EQ(headless::pen().x, c.x2);
  EXPECT_EQ(headless::pen().y, c.y2);
}

const LineCase kLines[] = {
    {"one_point", 7, 9, 7, 9, {{7, 9, 7, 9}}},
    {"one_point_off_page", 640, 9, 640, 9, {}},
    {"row_across_the_page", 0, 5, 639, 5, {{0, 5, 639, 5}}},
    {"to_x_640_cut_at_639", 600, 7, 640, 7, {{600, 7, 639, 7}}},
    {"from_x_640_cut_at_639", 640, 8, 630, 8, {{630, 8, 639, 8}}},
    {"column_crossing_the_top", 3, -10, 3, 10, {{3, 0, 3, 10}}},
    {"column_crossing_the_bottom", 3, 470, 3, 490, {{3, 470, 3, 479}}},
    {"wholly_off_the_corner", -10, -10, -1, -1, {}},
    {"passing_beside_the_page", -5, -100, -1, 600, {}},
    // Half-way ties take the diagonal step: at x = 1 the exact y is 0.5.
    {"gentle_slope",
     0,
     0,
     4,
     2,
     {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 1, 2, 1}, {3, 2, 3, 2}, {4, 2, 4, 2}}},
    // ...counted from the first end point, so the reverse line differs.
    {"gentle_slope_reversed",
     4,
     2,
     0,
     0,
     {{4, 2, 4, 2}, {3, 1, 3, 1}, {2, 1, 2, 1}, {1, 0, 1, 0}, {0, 0, 0, 0}}},
    {"steep_slope", 10, 10, 12, 14, {{10, 10, 10, 10}, {11, 11, 11, 12}, {12, 13, 12, 14}}},
    {"diagonal_off_both_corners", -3, -3, 2, 2, {{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}}},
    {"row_over_the_whole_int_range", INT_MIN, 0, INT_MAX, 0, {{0, 0, 639, 0}}},
    {"column_over_the_whole_int_range", 639, INT_MAX, 639, INT_MIN, {{639, 0, 639, 479}}},
};

INSTANTIATE_TEST_SUITE_P(Clipping, Line, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

// The main diagonal of the whole int range passes through every (k, k).
TEST_F(PageTest, DiagonalOverTheWholeIntRange) {
  screen::line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, C);
  std::vector<Box> diagonal;
  diagonal.reserve(screen::HEIGHT);
  for (int k = 0; k < screen::HEIGHT; ++k) diagonal.push_back({k, k, k, k});
  EXPECT_TRUE(shows_only(diagonal, C));
}

// Bresenham's original algorithm, one octant at a time by swapping axes and
// signs, collecting the pixels that fall on the page.
std::set<std::pair<int, int>> bresenham(long long x1, long long y1, long long x2, long long y2) {
  std::set<std::pair<int, int>> on_page;
  const long long dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  const long long sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool steep = dy > dx;
  const long long major = steep ? dy : dx, minor = steep ? dx : dy;
  long long x = x1, y = y1;
  long long decision = 2 * minor - major;
  for (long long i = 0; i <= major; ++i) {
    if (x >= 0 && x < screen::WIDTH && y >= 0 && y < screen::HEIGHT) {
      on_page.insert({static_cast<int>(x), static_cast<int>(y)});
    }
    if (decision >= 0) {  // diagonal step
      if (steep)
        x += sx;
      else
        y += sy;
      decision -= 2 * major;
    }
    if (steep)
      y += sy;
    else
      x += sx;
    decision += 2 * minor;
  }
  return on_page;
}

// Draws the line, checks it set exactly the reference pixels, and wipes them
// so the page is blank again for the next line.
::testing::AssertionResult matches_reference(int x1, int y1, int x2, int y2) {
  const auto want = bresenham(x1, y1, x2, y2);
  screen::line(x1, y1, x2, y2, C);
  std::lock_guard<std::mutex> guard(screen::core::lock());
  auto& pixels = screen::core::page().pixels;
  for (auto [x, y] : want) {
    auto& p = pixels[static_cast<std::size_t>(y * screen::WIDTH + x)];
    if (p != C) {
      return ::testing::AssertionFailure() << "(" << x << "," << y << ") not drawn";
    }
    p = 0;
  }
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != 0) {
      return ::testing::AssertionFailure()
             << "(" << i % screen::WIDTH << "," << i / screen::WIDTH << ") drawn, not on the line";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(PageTest, ClippedLinesSetTheSamePixelsAsTheWholeLine) {
  std::mt19937 dice(20240601);
  std::uniform_int_distribution<int> x(-700, 1340), y(-500, 980);
  for (int i = 0; i < 400; ++i) {
    const int x1 = x(dice), y1 = y(dice), x2 = x(dice), y2 = y(dice);
    ASSERT_TRUE(matches_reference(x1, y1, x2, y2))
        << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
  }
  // Short lines near the edges, where a clipping fault shows in a pixel or two.
  std::uniform_int_distribution<int> edge_x(-6, 6), edge_y(-6, 6), len(-9, 9);
  for (int i = 0; i < 400; ++i) {
    const int bx = (i & 1) ? edge_x(dice) : 639 + edge_x(dice);
    const int by = (i & 2) ? edge_y(dice) : 479 + edge_y(dice);
    const int x2 = bx + len(dice), y2 = by + len(dice);
    ASSERT_TRUE(matches_reference(bx, by, x2, y2))
        << "line (" << bx << "," << by << ")-(" << x2 << "," << y2 << ")";
  }
}

// End points far out: the visible pixels must still be those of the whole
// line, which the reference walks step by step.
TEST_F(PageTest, LongLinesFromFarOffThePage) {
  std::mt19937 dice(7);
  std::uniform_int_distribution<int> far(-300000, 300000), near(-100, 740);
  for (int i = 0; i < 12; ++i) {
    const int x1 = far(dice), y1 = far(dice), x2 = near(dice), y2 = near(dice);
    ASSERT_TRUE(matches_reference(x1, y1, x2, y2))
        << "line (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
    ASSERT_TRUE(matches_reference(x2, y2, x1, y1))
        << "line (" << x2 << "," << y2 << ")-(" << x1 << "," << y1 << ")";
  }
}

}  // namespace
