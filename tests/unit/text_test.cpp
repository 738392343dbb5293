// The text grid: cells painted whole from the font, the cursor's advance,
// the pending wrap after column 80, line breaks, the scroll below row 60 and
// placing the cursor.
#include <algorithm>
#include <bitset>
#include <climits>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace {

// Rows of 'A' (code 0x41) in the code page 437 8 x 8 font, MSB leftmost.
constexpr std::uint8_t kGlyphA[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};

// The cell shows `rows` as 15 on 0.
::testing::AssertionResult cell_shows(int row, int column, const std::uint8_t (&rows)[8]) {
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const int x = (column - 1) * 8 + c, y = (row - 1) * 8 + r;
      const int want = (rows[r] >> (7 - c)) & 1 ? 15 : 0;
      if (screen::read_pixel(x, y) != want) {
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is "
                                             << screen::read_pixel(x, y) << ", want " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

void expect_cursor(int row, int column) {
  EXPECT_EQ(headless::cursor_row(), row);
  EXPECT_EQ(headless::cursor_column(), column);
}

using TextTest = PageTest;

TEST_F(TextTest, PaintsTheGlyphPixelForPixel) {
  screen::set_cursor(3, 5);
  screen::print_text("A", false);
  EXPECT_TRUE(cell_shows(3, 5, kGlyphA));
  // Nothing in the ring of pixels around the cell.
  for (int i = 31; i <= 40; ++i) {
    EXPECT_EQ(screen::read_pixel(31, i - 16), 0);
    EXPECT_EQ(screen::read_pixel(40, i - 16), 0);
    EXPECT_EQ(screen::read_pixel(i, 15), 0);
    EXPECT_EQ(screen::read_pixel(i, 24), 0);
  }
}

TEST_F(TextTest, PaintsTheWholeCellOverWhatWasThere) {
  screen::fill_rect(0, 0, 639, 479, 15);
  screen::set_cursor(2, 2);
  screen::print_text("A ", false);
  EXPECT_TRUE(cell_shows(2, 2, kGlyphA));
  constexpr std::uint8_t kBlank[8] = {};
  EXPECT_TRUE(cell_shows(2, 3, kBlank));
  EXPECT_EQ(screen::read_pixel(7, 8), 15);   // left of the first cell
  EXPECT_EQ(screen::read_pixel(24, 8), 15);  // right of the second
  EXPECT_EQ(screen::read_pixel(8, 7), 15);   // above
  EXPECT_EQ(screen::read_pixel(8, 16), 15);  // below
}

TEST_F(TextTest, BytesAboveAsciiAreCodePage437) {
  screen::print_text("\xDB\xB3", false);
  constexpr std::uint8_t kFullBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  constexpr std::uint8_t kVerticalBar[8] = {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
  EXPECT_TRUE(cell_shows(1, 1, kFullBlock));
  EXPECT_TRUE(cell_shows(1, 2, kVerticalBar));
}

TEST_F(TextTest, AdvancesAColumnPerCharacterAndBreaksLines) {
  screen::print_text("HI", false);
  expect_cursor(1, 3);
  screen::print_text("THERE", true);
  expect_cursor(2, 1);
  screen::print_text("", true);
  expect_cursor(3, 1);
  screen::print_text("", false);
  expect_cursor(3, 1);
  EXPECT_EQ(headless::text_at(1, 1, 8), "HITHERE ");
}

TEST_F(TextTest, WrapsAfterColumnEighty) {
  screen::set_cursor(5, 79);
  screen::print_text("XYZ", false);
  EXPECT_EQ(headless::text_at(5, 79, 2), "XY");
  EXPECT_EQ(headless::text_at(6, 1, 1), "Z");
  expect_cursor(6, 2);
}

// Filling a row leaves the wrap pending; a line break then moves one row, not two.
TEST_F(TextTest, FullRowThenLineBreakMovesOneRow) {
  screen::set_cursor(5, 1);
  screen::print_text(std::string(80, 'x'), true);
  expect_cursor(6, 1);
  EXPECT_EQ(headless::text_at(6, 1, 1), " ");
}

TEST_F(TextTest, FullBottomRowDoesNotScrollUntilMoreIsPrinted) {
  screen::print_text("top", false);
  screen::set_cursor(2, 1);
  screen::print_text("second", false);
  screen::set_cursor(60, 1);
  const std::string bottom(80, 'b');
  screen::print_text(bottom, false);
  EXPECT_EQ(headless::text_at(1, 1, 3), "top");
  EXPECT_EQ(headless::text_at(60, 1, 80), bottom);
  EXPECT_EQ(headless::cursor_row(), 60);

  clear_marks();
  const std::vector<std::uint8_t> before = headless::page();
  screen::print_text("Q", false);  // must go below row 60: the page scrolls
  EXPECT_EQ(headless::text_at(1, 1, 6), "second");
  EXPECT_EQ(headless::text_at(59, 1, 80), bottom);
  EXPECT_EQ(headless::text_at(60, 1, 80), "Q" + std::string(79, ' '));
  expect_cursor(60, 2);
  // The scroll marks every row whose pixels moved to new values, and only
  // those: the blank rows in between stay as they were.
  const std::vector<std::uint8_t> after = headless::page();
  std::bitset<screen::HEIGHT> changed;
  for (int y = 0; y < screen::HEIGHT; ++y) {
    const auto row = before.begin() + y * screen::WIDTH;
    changed[y] = !std::equal(row, row + screen::WIDTH, after.begin() + y * screen::WIDTH);
  }
  EXPECT_EQ(marks(), changed);
  EXPECT_TRUE(changed.any());
  EXPECT_FALSE(changed.test(200));  // text row 26, blank before and after
}

TEST_F(TextTest, LineBreakOnTheBottomRowScrollsByEightPixelRows) {
  screen::fill_rect(0, 8, 639, 8, 4);      // pixel row 8: top of text row 2
  screen::fill_rect(0, 479, 639, 479, 6);  // the page's last row
  screen::set_cursor(60, 10);
  screen::print_text("end", true);
  expect_cursor(60, 1);
  for (int x : {0, 320, 639}) {
    EXPECT_EQ(screen::read_pixel(x, 0), 4);  // came up 8 rows
    EXPECT_EQ(screen::read_pixel(x, 8), 0);
    EXPECT_EQ(screen::read_pixel(x, 471), 6);  // bottom row moved up too
    for (int y = 472; y < 480; ++y) EXPECT_EQ(screen::read_pixel(x, y), 0);
  }
  EXPECT_EQ(headless::text_at(59, 10, 3), "end");
}

TEST_F(TextTest, CursorOutsideTheGridIsIgnored) {
  screen::set_cursor(7, 9);
  const std::pair<int, int> outside[] = {{0, 1},   {61, 1},      {1, 0},       {1, 81},
                                         {-1, -1}, {INT_MIN, 5}, {5, INT_MAX}, {61, 81}};
  for (auto [row, column] : outside) {
    screen::set_cursor(row, column);
    expect_cursor(7, 9);
  }
  screen::set_cursor(60, 80);
  expect_cursor(60, 80);
  screen::set_cursor(1, 1);
  expect_cursor(1, 1);
}

TEST_F(TextTest, PlacingTheCursorCancelsAPendingWrap) {
  screen::set_cursor(3, 71);
  screen::print_text("0123456789", false);
  screen::set_cursor(3, 1);
  screen::print_text("k", false);
  EXPECT_EQ(headless::text_at(3, 1, 1), "k");
  EXPECT_EQ(headless::text_at(4, 1, 1), " ");
  expect_cursor(3, 2);
}

}  // namespace

namespace {

// The characters the page knows on one text row, 0 shown as '.'.
std::string known_text(int row) {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  const auto& text = screen::core::page().text;
  std::string out;
  for (int c = 0; c < screen::TEXT_COLUMNS; ++c) {
    const char code = text[static_cast<std::size_t>((row - 1) * screen::TEXT_COLUMNS + c)];
    out += code == 0 ? '.' : code;
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out;
}

std::bitset<screen::TEXT_ROWS> text_marks() {
  std::lock_guard<std::mutex> guard(screen::core::lock());
  std::bitset<screen::TEXT_ROWS> marks = screen::core::page().changed_text;
  screen::core::page().changed_text.reset();
  return marks;
}

// The page knows each printed cell's character while its pixels stay as
// printed: a drawing that changes a pixel of the cell forgets it, one that
// changes none (the same text again, black on a blank cell) keeps it; the
// characters go up with the scroll, and clear_screen forgets them all. A row
// is marked exactly when one of its characters changed.
TEST_F(TextTest, KnowsTheCharactersItShows) {
  text_marks();
  screen::set_cursor(3, 5);
  screen::print_text("AB C", false);
  EXPECT_EQ(known_text(3), "....AB C");
  EXPECT_EQ(text_marks().to_string().find('1'), screen::TEXT_ROWS - 3u) << "row 3 alone";
  screen::set_cursor(3, 5);
  screen::print_text("AB C", false);
  screen::fill_rect(48, 16, 55, 23, 0);  // the blank cell of the space
  EXPECT_TRUE(text_marks().none()) << "nothing changed";
  screen::set_pixel(41, 18, 14);    // a pixel of the B
  screen::line(0, 16, 33, 16, 15);  // the top pixel row of columns 1-5
  EXPECT_EQ(known_text(3), "...... C");
  EXPECT_TRUE(text_marks().test(2));
  screen::set_cursor(60, 1);
  screen::print_text("Z", true);  // the break below row 60 scrolls
  EXPECT_EQ(known_text(2), "...... C");
  EXPECT_EQ(known_text(59), "Z");
  EXPECT_EQ(known_text(60), "");
  EXPECT_TRUE(text_marks().all());
  screen::clear_screen();
  for (int row = 1; row <= screen::TEXT_ROWS; ++row) EXPECT_EQ(known_text(row), "") << row;
}

}  // namespace
