// The benchmark's stand-alone updater pass: the same page copy and presenter
// the window backend uses, on a window of its own or on plain memory.
#include "platform/sdl/updater_rig.h"

#include <SDL.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/core.h"
#include "platform/sdl/page_copy.h"
#include "platform/sdl/presenter.h"

namespace screen::sdl {

// Works in one of two modes, settled in the constructor and told apart afterwards by `window`:
// when set, `presenter` converts and uploads; when null, `picture` converts into `memory` and
// nothing is uploaded. Both modes read their rows from `shown`.
struct UpdaterRig::Parts {
  SDL_Window* window = nullptr;
  std::unique_ptr<Presenter> presenter;
  std::vector<std::uint8_t> memory;  // the surface when there is no display
  Picture picture;
  PageCopy shown;
  bool first = true;
};

UpdaterRig::UpdaterRig() : parts_(std::make_unique<Parts>()) {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      parts_->window = SDL_CreateWindow("updater rig", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, 0);
      // `window` stays null here, so the destructor will return early; SDL has to be shut down
      // now, before falling back to memory.
      if (parts_->window == nullptr) SDL_Quit();
    }
  }
  if (parts_->window != nullptr) {
    parts_->presenter = std::make_unique<Presenter>(parts_->window);
    return;
  }
  // Memory laid out as an X server's 24-bit visual would be: 0x00RRGGBB.
  constexpr int BYTES = 4;
  parts_->memory.resize(WIDTH * HEIGHT * BYTES);
  std::array<std::uint32_t, 256> colours{};
  const auto& palette = core::palette();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Red 255, green 128, blue 0 gives 0x00FF8000.
    colours[i] =
        std::uint32_t{palette[i].r} << 16 | std::uint32_t{palette[i].g} << 8 | palette[i].b;
  }
  parts_->picture.bind({parts_->memory.data(), WIDTH * BYTES, WIDTH, HEIGHT, BYTES}, colours, 0);
}

UpdaterRig::~UpdaterRig() {
  if (parts_->window == nullptr) return;
  // The presenter holds a bare pointer to the window, so it goes before the window does.
  parts_->presenter.reset();
  SDL_DestroyWindow(parts_->window);
  SDL_Quit();
}

std::string UpdaterRig::what() const {
  if (parts_->window == nullptr) return "conversion alone (no display)";
  SDL_Surface* surface = SDL_GetWindowSurface(parts_->window);
  return std::string("conversion + upload to an ") + SDL_GetCurrentVideoDriver() +
         " window surface, " + SDL_GetPixelFormatName(surface->format->format);
}

void UpdaterRig::pass() {
  std::bitset<HEIGHT> rows;
  {
    std::lock_guard<std::mutex> guard(core::lock());
    // `first` makes the memory mode start with a whole page, as it has no presenter to ask.
    rows = parts_->shown.take(parts_->first ||
                              (parts_->presenter && parts_->presenter->needs_whole_page()));
  }
  parts_->first = false;
  if (parts_->presenter) {
    parts_->presenter->show(parts_->shown.data(), rows);
    parts_->shown.done_with(rows);
    return;
  }
  for (int row = 0; row < HEIGHT;) {
    if (!rows.test(row)) {
      ++row;
      continue;
    }
    // `last` is inclusive: marked rows 3, 4, 5 and 9 give the calls (3, 5) and (9, 9).
    int last = row;
    while (last + 1 < HEIGHT && rows.test(last + 1)) ++last;
    parts_->picture.draw_rows(parts_->shown.data(), row, last);
    row = last + 1;
  }
  // Only after the last draw: with more than 48 rows taken, this may discard the copy's contents.
  parts_->shown.done_with(rows);
}

}  // namespace screen::sdl
