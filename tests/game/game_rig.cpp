// The game tests' fixture: fresh rig and state, the bounded player, snapshots.
#include "tests/game/game_rig.h"

#include <cstdio>
#include <cstdlib>

void GameRig::SetUp() {
  headless::reset();
  state = game::State{};
  set_player(nullptr);
}

void GameRig::TearDown() {
  // The installed callback captures this fixture, so it is unhooked before the fixture goes away.
  headless::set_player(nullptr);
  EXPECT_FALSE(timed_out_) << "the game ran past " << limit_seconds_ << " virtual seconds";
}

// Even with a null player the wrapper is installed, so a test that sets none still gets its sleeps
// logged and its run bounded. Calling it again replaces player and limit but keeps the log.
void GameRig::set_player(std::function<void(int)> player, double limit_seconds) {
  player_ = std::move(player);
  limit_seconds_ = limit_seconds;
  headless::set_player([this](int ms) {
    // The limit is a reading of the virtual clock, not time since set_player(). Past it, sleeps
    // are no longer logged and the test's own player is cut off.
    if (headless::now() > limit_seconds_) return leave();
    // Logged before the player acts: the copy holds the state as the game left it, and inside the
    // player sleeps_.size() already counts this sleep.
    sleeps_.push_back({ms, state});
    if (player_) player_(ms);
  });
}

// Past the limit: Esc held and typed, Space pressed and let go in turn, so
// that every wait of a working game ends; a game that still runs is stopped.
void GameRig::leave() {
  timed_out_ = true;
  headless::hold(screen::SCAN_ESC);
  headless::type("\x1b");
  if (space_down_) {
    headless::release(screen::SCAN_SPACE);
  } else {
    headless::hold(screen::SCAN_SPACE);
  }
  space_down_ = !space_down_;
  // With the default limit of 300, leave() works the keys until 360 virtual seconds; after that
  // abort() ends the whole test process, not just this test.
  if (headless::now() > limit_seconds_ + GIVE_UP_SECONDS) {
    std::fprintf(stderr, "the game ignores Esc and Space %g virtual seconds past its limit\n",
                 GIVE_UP_SECONDS);
    std::abort();
  }
}

namespace {
// The lambda in run_program() captures nothing, so it reaches the fixture's state through this
// pointer.
game::State* running = nullptr;  // the state run_program() plays on
}  // namespace

int GameRig::run_program() {
  running = &state;
  return screen::run_platform([] { return game::play(*running); });
}

void GameRig::open_screen() { ASSERT_TRUE(screen::open_screen()); }

std::vector<std::uint8_t> GameRig::snapshot() { return headless::page(); }

std::vector<game::State> GameRig::frames() const {
  std::vector<game::State> frames;
  const game::State* previous = nullptr;  // the last 20 ms sleep
  for (const auto& sleep : sleeps_) {
    if (sleep.ms != 20) continue;
    // A charge pause leaves the ball where the previous 20 ms sleep found it.
    if (!previous || sleep.state.ball_x != previous->ball_x) frames.push_back(sleep.state);
    // Moves on for a skipped pause too. Ball columns 99, 100, 100, 101 give three frames: 99, 100,
    // 101.
    previous = &sleep.state;
  }
  return frames;
}

std::string status_line(int score, int hi_score, int stage) {
  char line[64];
  std::snprintf(line, sizeof line, "SCORE: %4d     HI-SCORE: %4d     STAGE: %2d", score, hi_score,
                stage);
  return line;
}

ExpectedPage::ExpectedPage(std::uint8_t background)
    : pixels(static_cast<std::size_t>(screen::WIDTH * screen::HEIGHT), background) {}

void ExpectedPage::set(int x, int y, std::uint8_t colour) {
  // Filling, outlining and text all paint through here, so a shape may hang over the page's edge.
  if (x < 0 || x >= screen::WIDTH || y < 0 || y >= screen::HEIGHT) return;
  pixels[static_cast<std::size_t>(y * screen::WIDTH + x)] = colour;
}

void ExpectedPage::fill(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) set(x, y, colour);
  }
}

void ExpectedPage::outline(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  fill(x1, y1, x2, y1, colour);
  fill(x1, y2, x2, y2, colour);
  fill(x1, y1, x1, y2, colour);
  fill(x2, y1, x2, y2, colour);
}

void ExpectedPage::text(int row, int column, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = screen::core::glyph(static_cast<std::uint8_t>(text[i]));
    // Rows and columns count from 1, so column 1 starts at pixel 0.
    const int left = (column - 1 + static_cast<int>(i)) * screen::CELL;
    const int top = (row - 1) * screen::CELL;
    for (int r = 0; r < screen::CELL; ++r) {
      for (int c = 0; c < screen::CELL; ++c) {
        // The highest of the CELL bits is the leftmost pixel. Pixels without ink are painted 0, so
        // a cell covers whatever was under it.
        const bool ink = (glyph[static_cast<std::size_t>(r)] >> (screen::CELL - 1 - c)) & 1;
        set(left + c, top + r, ink ? 15 : 0);
      }
    }
  }
}

::testing::AssertionResult same_page(const std::vector<std::uint8_t>& page,
                                     const ExpectedPage& expected) {
  if (page.size() != expected.pixels.size()) {
    return ::testing::AssertionFailure() << "the page has " << page.size() << " pixels";
  }
  std::size_t wrong = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] == expected.pixels[i]) continue;
    if (wrong++ == 0) first = i;
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  const auto x = static_cast<int>(first % screen::WIDTH);
  const auto y = static_cast<int>(first / screen::WIDTH);
  // The int() casts print colours as numbers; a std::uint8_t would stream as a character.
  return ::testing::AssertionFailure()
         << wrong << " pixels differ; the first at (" << x << ", " << y << ") is "
         << int(page[first]) << ", expected " << int(expected.pixels[first]);
}
