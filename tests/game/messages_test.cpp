// Centred messages and the status line, each on a page painted grey first so
// that every pixel they touch outside their own cells and panel shows.
#include <string>
#include <vector>

#include "tests/game/game_rig.h"

namespace {

// Neither 0 nor 15, the colours of text and panels, so a pixel left unpainted shows as well as a
// stray one.
constexpr std::uint8_t GREY = 7;

// Inclusive pixel edges, both x before both y, unlike the x1, y1, x2, y2 order that fill() and
// outline() take.
struct Panel {
  int x1, x2, y1, y2;
};
// A filler for unframed messages; the test reads the panel only when framed is set.
constexpr Panel NO_PANEL{0, 0, 0, 0};

struct Message {
  const char* text;
  int row;
  bool framed;
  int first_column;
  Panel panel;
};

std::ostream& operator<<(std::ostream& out, const Message& m) {
  return out << "\"" << m.text << "\" on row " << m.row << (m.framed ? ", framed" : "");
}

class PrintCentred : public GameRig, public ::testing::WithParamInterface<Message> {};

TEST_P(PrintCentred, PutsTheTextAndPanelExactlyWhereTheTableSays) {
  const Message& m = GetParam();
  open_screen();
  screen::fill_rect(0, 0, screen::WIDTH - 1, screen::HEIGHT - 1, GREY);

  game::print_centred(m.row, m.text, m.framed);

  ExpectedPage expected(GREY);
  // Painted in layers: black panel, white outline, then the text cells on top.
  if (m.framed) {
    expected.fill(m.panel.x1, m.panel.y1, m.panel.x2, m.panel.y2, 0);
    expected.outline(m.panel.x1, m.panel.y1, m.panel.x2, m.panel.y2, 15);
  }
  expected.text(m.row, m.first_column, m.text);
  EXPECT_TRUE(same_page(snapshot(), expected));
  // The cursor ends at the start of the row below the text, framed or not.
  EXPECT_EQ(headless::cursor_row(), m.row + 1);
  EXPECT_EQ(headless::cursor_column(), 1);
}

// The first column is 41 minus half the length, rounded down: 28 characters start at 41 - 14 = 27,
// 19 at 41 - 9 = 32. A panel reaches from 12 pixels left of the text to 13 past its last pixel: 28
// cells of 8 pixels cover 208 to 431, so the panel runs from 196 to 444.
INSTANTIATE_TEST_SUITE_P(
    EveryMessageAndEdgeLength, PrintCentred,
    ::testing::Values(
        Message{"UPSWING", 28, false, 38, NO_PANEL},
        Message{"press & hold [ SPACE ] key to charge JUMP power", 45, false, 18, NO_PANEL},
        Message{"press [ SPACE ] to start", 50, true, 29, {212, 428, 380, 412}},
        Message{"HI-SCORE ! !", 22, true, 35, {260, 380, 156, 188}},
        Message{"press [ SPACE ] key to retry", 28, true, 27, {196, 444, 204, 236}},
        Message{"[ Esc ] key to quit", 33, true, 32, {236, 412, 244, 276}},
        Message{"ALL STAGE CLEAR", 30, true, 34, {252, 396, 220, 252}},
        // Framed or not, a text keeps its columns.
        Message{"UPSWING", 28, true, 38, {284, 364, 204, 236}},
        Message{"ALL STAGE CLEAR", 30, false, 34, NO_PANEL},
        // The longest text, and the shortest odd and even ones.
        Message{
            "press & hold [ SPACE ] key to charge JUMP power", 45, true, 18, {124, 524, 340, 372}},
        Message{"A", 10, true, 41, {308, 340, 60, 92}}, Message{"AB", 10, false, 40, NO_PANEL}));

// A sequence on one page: each line must replace the one before cleanly.
struct Status {
  int score, hi_score, stage;
  const char* line;
};

using PrintStatus = GameRig;

// The third line follows a longer one, so the 1 must blank the digits of 3210 with its padding.
TEST_F(PrintStatus, RightAlignsEveryFieldAndOverwritesLongerValues) {
  const std::vector<Status> sequence = {
      {57, 100, 1, "SCORE:   57     HI-SCORE:  100     STAGE:  1"},
      {3210, 3210, 10, "SCORE: 3210     HI-SCORE: 3210     STAGE: 10"},
      {1, 3210, 1, "SCORE:    1     HI-SCORE: 3210     STAGE:  1"},
      {0, 0, 0, "SCORE:    0     HI-SCORE:    0     STAGE:  0"},
  };
  open_screen();
  screen::fill_rect(0, 0, screen::WIDTH - 1, screen::HEIGHT - 1, GREY);

  for (const auto& s : sequence) {
    SCOPED_TRACE(s.line);
    game::print_status(s.score, s.hi_score, s.stage);

    // The expected page starts grey at each step while the real one is never repainted, so
    // anything left from an earlier line fails the comparison.
    ExpectedPage expected(GREY);
    expected.text(60, 2, s.line);
    EXPECT_TRUE(same_page(snapshot(), expected));
    // The cursor stays on the status row: 44 characters from column 2 end in column 45, leaving it
    // at 46.
    EXPECT_EQ(headless::cursor_row(), 60);
    EXPECT_EQ(headless::cursor_column(), 46);
  }
}

}  // namespace
