// Pixels and rectangles: what each operation draws when its corners come in
// any order, on, off or across the page's edges, and where it leaves the pen.
#include <climits>
#include <functional>

#include "page_fixture.h"

namespace {

constexpr int C = 9;  // a colour the fresh page does not have

struct DrawCase {
  const char* name;
  std::function<void()> draw;
  std::vector<Box> drawn;  // in colour C, all else stays 0
  screen::core::Point pen;
};

std::ostream& operator<<(std::ostream& out, const DrawCase& c) { return out << c.name; }

class Drawing : public PageTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(Drawing, DrawsExactlyItsClippedPixelsAndLeavesThePen) {
  GetParam().draw();
  EXPECT_TRUE(shows_only(GetParam().drawn, C));
  EXPECT_EQ(headless::pen().x, GetParam().pen.x);
  EXPECT_EQ(headless::pen().y, GetParam().pen.y);
}

// The four sides of a rectangle drawn wholly on the page.
std::vector<Box> sides(int x1, int y1, int x2, int y2) {
  return {{x1, y1, x2, y1}, {x1, y2, x2, y2}, {x1, y1, x1, y2}, {x2, y1, x2, y2}};
}

using screen::fill_rect;
using screen::outline_rect;
using screen::outline_rect_from_pen;
using screen::set_pixel;

const DrawCase kCases[] = {
    // set pixel: drawn only on the page, the pen follows it everywhere.
    {"pixel_top_left", [] { set_pixel(0, 0, C); }, {{0, 0, 0, 0}}, {0, 0}},
    {"pixel_bottom_right", [] { set_pixel(639, 479, C); }, {{639, 479, 639, 479}}, {639, 479}},
    {"pixel_left_of_page", [] { set_pixel(-1, 5, C); }, {}, {-1, 5}},
    {"pixel_right_of_page", [] { set_pixel(640, 5, C); }, {}, {640, 5}},
    {"pixel_above_page", [] { set_pixel(5, -1, C); }, {}, {5, -1}},
    {"pixel_below_page", [] { set_pixel(5, 480, C); }, {}, {5, 480}},
    {"pixel_far_off", [] { set_pixel(INT_MIN, INT_MAX, C); }, {}, {INT_MIN, INT_MAX}},

    // filled rectangle: corners in any order, only the on-page part.
    {"fill_inside", [] { fill_rect(10, 20, 30, 40, C); }, {{10, 20, 30, 40}}, {30, 40}},
    {"fill_corners_swapped", [] { fill_rect(30, 40, 10, 20, C); }, {{10, 20, 30, 40}}, {10, 20}},
    {"fill_corners_crossed", [] { fill_rect(30, 20, 10, 40, C); }, {{10, 20, 30, 40}}, {10, 40}},
    {"fill_crossing_left_top", [] { fill_rect(-5, -7, 3, 4, C); }, {{0, 0, 3, 4}}, {3, 4}},
    {"fill_crossing_right_bottom",
     [] { fill_rect(700, 500, 630, 470, C); },
     {{630, 470, 639, 479}},
     {630, 470}},
    {"fill_whole_int_range",
     [] { fill_rect(INT_MAX, INT_MIN, INT_MIN, INT_MAX, C); },
     {{0, 0, 639, 479}},
     {INT_MIN, INT_MAX}},
    {"fill_one_pixel", [] { fill_rect(639, 0, 639, 0, C); }, {{639, 0, 639, 0}}, {639, 0}},
    {"fill_wholly_left", [] { fill_rect(-10, 5, -1, 50, C); }, {}, {-1, 50}},
    {"fill_wholly_right", [] { fill_rect(640, 5, 900, 50, C); }, {}, {900, 50}},
    {"fill_wholly_above", [] { fill_rect(10, -20, 50, -1, C); }, {}, {50, -1}},
    {"fill_wholly_below", [] { fill_rect(10, 480, 50, 600, C); }, {}, {50, 600}},
    {"fill_beside_in_x_below_in_y", [] { fill_rect(-50, 500, -1, 480, C); }, {}, {-1, 480}},

    // outline rectangle: a side is drawn only if its own row or column is on
    // the page, and is then cut to the page.
    {"outline_inside", [] { outline_rect(10, 20, 30, 40, C); }, sides(10, 20, 30, 40), {30, 40}},
    {"outline_corners_swapped",
     [] { outline_rect(30, 40, 10, 20, C); },
     sides(10, 20, 30, 40),
     {10, 20}},
    {"outline_corners_crossed",
     [] { outline_rect(10, 40, 30, 20, C); },
     sides(10, 20, 30, 40),
     {30, 20}},
    {"outline_left_side_off",
     [] { outline_rect(-5, 10, 20, 30, C); },
     {{0, 10, 20, 10}, {0, 30, 20, 30}, {20, 10, 20, 30}},
     {20, 30}},
    {"outline_top_side_off",
     [] { outline_rect(10, -5, 30, 20, C); },
     {{10, 20, 30, 20}, {10, 0, 10, 20}, {30, 0, 30, 20}},
     {30, 20}},
    {"outline_right_side_off",
     [] { outline_rect(640, 30, 600, 10, C); },
     {{600, 10, 639, 10}, {600, 30, 639, 30}, {600, 10, 600, 30}},
     {600, 10}},
    {"outline_bottom_side_off",
     [] { outline_rect(10, 480, 30, 460, C); },
     {{10, 460, 30, 460}, {10, 460, 10, 479}, {30, 460, 30, 479}},
     {30, 460}},
    {"outline_sides_on_the_edges",
     [] { outline_rect(0, 0, 639, 479, C); },
     sides(0, 0, 639, 479),
     {639, 479}},
    {"outline_all_sides_just_off", [] { outline_rect(-1, -1, 640, 480, C); }, {}, {640, 480}},
    {"outline_rows_on_columns_far_off",
     [] { outline_rect(INT_MIN, 100, INT_MAX, 200, C); },
     {{0, 100, 639, 100}, {0, 200, 639, 200}},
     {INT_MAX, 200}},
    {"outline_columns_on_rows_far_off",
     [] { outline_rect(5, INT_MAX, 600, INT_MIN, C); },
     {{5, 0, 5, 479}, {600, 0, 600, 479}},
     {600, INT_MIN}},
    {"outline_wholly_off", [] { outline_rect(700, 10, 800, 30, C); }, {}, {800, 30}},
    {"outline_one_row", [] { outline_rect(20, 5, 5, 5, C); }, {{5, 5, 20, 5}}, {5, 5}},

    // outline from the pen: the pen is the first corner, wherever it is.
    {"outline_from_pen_inside",
     [] {
       set_pixel(30, 40, 0);
       outline_rect_from_pen(10, 20, C);
     },
     sides(10, 20, 30, 40),
     {10, 20}},
    {"outline_from_pen_off_page",
     [] {
       set_pixel(-5, 10, 0);
       outline_rect_from_pen(20, 30, C);
     },
     {{0, 10, 20, 10}, {0, 30, 20, 30}, {20, 10, 20, 30}},
     {20, 30}},
    {"outline_from_pen_after_a_fill",
     [] {
       fill_rect(-100, -100, 50, 60, 0);
       outline_rect_from_pen(70, 80, C);
     },
     sides(50, 60, 70, 80),
     {70, 80}},
    {"outline_from_the_opening_pen",
     [] { outline_rect_from_pen(3, 2, C); },
     sides(0, 0, 3, 2),
     {3, 2}},
};

INSTANTIATE_TEST_SUITE_P(Clipping, Drawing, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageTest, ReadPixelIsMinusOneOffThePage) {
  set_pixel(639, 479, 7);
  EXPECT_EQ(screen::read_pixel(639, 479), 7);
  EXPECT_EQ(screen::read_pixel(0, 0), 0);
  for (auto [x, y] :
       {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}) {
    EXPECT_EQ(screen::read_pixel(x, y), -1) << x << "," << y;
  }
}

TEST_F(PageTest, ColourKeepsItsLowEightBits) {
  set_pixel(1, 1, 256 + 14);
  fill_rect(2, 2, 3, 3, -1);
  screen::line(4, 4, 5, 4, 0x1230F);
  EXPECT_EQ(screen::read_pixel(1, 1), 14);
  EXPECT_EQ(screen::read_pixel(3, 3), 255);
  EXPECT_EQ(screen::read_pixel(5, 4), 15);
}

TEST_F(PageTest, ClearScreenBlanksThePageAndHomesCursorAndPen) {
  fill_rect(0, 0, 639, 479, 15);
  screen::set_cursor(30, 40);
  clear_marks();
  screen::clear_screen();
  EXPECT_TRUE(shows_only({}, 0));
  EXPECT_EQ(headless::cursor_row(), 1);
  EXPECT_EQ(headless::cursor_column(), 1);
  EXPECT_EQ(headless::pen().x, 320);
  EXPECT_EQ(headless::pen().y, 240);
  EXPECT_TRUE(marks().all());
}

TEST_F(PageTest, OpeningGivesABlankPageWithPenAtOriginAndTextHome) {
  fill_rect(0, 0, 639, 479, 15);
  screen::set_cursor(9, 9);
  ASSERT_TRUE(screen::open_screen());
  EXPECT_TRUE(shows_only({}, 0));
  EXPECT_EQ(headless::pen().x, 0);
  EXPECT_EQ(headless::pen().y, 0);
  EXPECT_EQ(headless::cursor_row(), 1);
  EXPECT_EQ(headless::cursor_column(), 1);
}

// The updater shows only marked rows: a row drawn but not marked would stay
// stale on the window, a row marked but not drawn costs an upload.
TEST_F(PageTest, DrawingMarksExactlyTheRowsItWrote) {
  fill_rect(5, 10, 50, 20, 3);
  screen::line(0, 100, 639, 102, 3);
  outline_rect(-10, 300, 10, 305, 3);
  set_pixel(7, 479, 3);
  set_pixel(-1, 200, 3);           // off the page: no mark
  fill_rect(-9, 400, -1, 410, 3);  // wholly off: no marks
  std::bitset<screen::HEIGHT> want;
  for (int y = 10; y <= 20; ++y) want.set(y);
  for (int y = 100; y <= 102; ++y) want.set(y);
  for (int y = 300; y <= 305; ++y) want.set(y);
  want.set(479);
  EXPECT_EQ(marks(), want);
}

// Marks are exact, so the updater can trust them: drawing what is already
// there marks nothing, and a clear marks only the rows that were not black.
TEST_F(PageTest, RedrawingWhatIsThereMarksNothing) {
  fill_rect(5, 10, 50, 20, 3);
  screen::print_text("SCORE 10", false);
  clear_marks();
  fill_rect(5, 10, 50, 20, 3);
  outline_rect(5, 10, 50, 20, 3);
  screen::line(5, 10, 50, 20, 3);
  set_pixel(6, 11, 3);
  screen::set_cursor(1, 1);
  screen::print_text("SCORE 11", false);  // only the last digit's rows differ
  const auto marked = marks();
  EXPECT_TRUE(marked.any());
  for (int y = 8; y < screen::HEIGHT; ++y) EXPECT_FALSE(marked.test(y)) << "row " << y;
  clear_marks();
  screen::clear_screen();
  std::bitset<screen::HEIGHT> cleared;
  for (int y = 0; y < 7; ++y) cleared.set(y);  // these letters leave their 8th row blank
  for (int y = 10; y <= 20; ++y) cleared.set(y);
  EXPECT_EQ(marks(), cleared);
}

// The backend's hook wakes its updater: once per call, never from a read,
// and outside the lock (else the updater it wakes would block on it).
int hook_calls = 0;
bool hook_saw_lock_free = true;
void counting_hook() {
  ++hook_calls;
  if (screen::core::lock().try_lock()) {
    screen::core::lock().unlock();
  } else {
    hook_saw_lock_free = false;
  }
}

TEST_F(PageTest, DrawHookRunsOncePerCallOutsideTheLock) {
  hook_calls = 0;
  hook_saw_lock_free = true;
  screen::core::set_draw_hook(counting_hook);
  set_pixel(1, 1, 1);
  set_pixel(-1, -1, 1);
  screen::line(0, 0, 9, 9, 1);
  fill_rect(0, 0, 9, 9, 1);
  outline_rect(0, 0, 9, 9, 1);
  outline_rect_from_pen(3, 3, 1);
  screen::clear_screen();
  screen::print_text("abc", true);
  EXPECT_EQ(hook_calls, 8);
  screen::read_pixel(1, 1);
  screen::set_cursor(2, 2);
  EXPECT_EQ(hook_calls, 8);
  EXPECT_TRUE(hook_saw_lock_free);
  screen::core::set_draw_hook(nullptr);
}

}  // namespace
