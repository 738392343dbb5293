// Writes the title screen as the headless backend draws it (WIDTH x HEIGHT
// colour indexes, row by row) to the file named by its argument, for the
// Wine cases to hold the real window against. Built for Windows too, so the
// page compared is the one the same compiler made of the same sources.
#include <cstdio>
#include <vector>

#include "game/game_state.h"
#include "headless/headless.h"
#include "platform/screen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> title;
  headless::reset();
  headless::set_player([&](int) {
    if (!title.empty() || headless::text_at(28, 38, 7) != "UPSWING") return;
    title = headless::page();
    headless::type("\x1b");  // Esc typed on the title ends the game
  });
  const int status = screen::run_platform(game::run_program);
  headless::set_player(nullptr);
  if (status != 0 || title.empty()) {
    std::fprintf(stderr, "%s: no title screen (status %d)\n", argv[0], status);
    return 1;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  const bool written =
      file != nullptr && std::fwrite(title.data(), 1, title.size(), file) == title.size();
  if (file == nullptr || std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
