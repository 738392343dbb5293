// Centred messages with optional panels, and the status line on the bottom
// text row. Neither routine reads keys, sleeps or sees the game's state.
#include <cstdio>
#include <cstring>

#include "game_state.h"
#include "platform/screen.h"

namespace game {
namespace {

constexpr std::int32_t CENTRE_COLUMN = 41;  // first column = 41 - (length / 2)
constexpr std::int32_t CELL = screen::CELL;
// The panel's border around the text, in pixels from the text cells.
constexpr std::int32_t PANEL_LEFT_MARGIN = 20;    // left = 8 column - 20
constexpr std::int32_t PANEL_TOP_MARGIN = 20;     // top = 8 row - 20
constexpr std::int32_t PANEL_RIGHT_MARGIN = 4;    // right = 8 (length + column) + 4
constexpr std::int32_t PANEL_BOTTOM_MARGIN = 12;  // bottom = 8 row + 12

constexpr std::int32_t STATUS_ROW = 60;
constexpr std::int32_t STATUS_COLUMN = 2;

}  // namespace

void print_centred(std::int32_t row, const char* text, bool framed) {
  const auto length = static_cast<std::int32_t>(std::strlen(text));
  const std::int32_t column = CENTRE_COLUMN - length / 2;  // truncating division

  if (framed) {
    const std::int32_t left = CELL * column - PANEL_LEFT_MARGIN;
    const std::int32_t top = CELL * row - PANEL_TOP_MARGIN;
    const std::int32_t right = CELL * (length + column) + PANEL_RIGHT_MARGIN;
    const std::int32_t bottom = CELL * row + PANEL_BOTTOM_MARGIN;
    screen::fill_rect(left, top, right, bottom, BLACK);
    screen::outline_rect(left, top, right, bottom, WHITE);
  }

  screen::set_cursor(row, column);
  screen::print_text(text, true);
}

void print_status(std::int32_t score, std::int32_t hi_score, std::int32_t stage) {
  // Room for the widest 32-bit values, although play keeps them within their fields.
  char line[96];
  // The picture "SCORE: ####     HI-SCORE: ####     STAGE: ##": each run of #
  // is a field as wide as the run, the value right-aligned and space-padded.
  std::snprintf(line, sizeof line, "SCORE: %4d     HI-SCORE: %4d     STAGE: %2d",
                static_cast<int>(score), static_cast<int>(hi_score), static_cast<int>(stage));
  screen::set_cursor(STATUS_ROW, STATUS_COLUMN);
  screen::print_text(line, false);
}

}  // namespace game
