// Times the window updater's pass, the work the window backend does after
// the game has drawn: the backend's own Presenter takes the changed rows out of
// the page under the lock, converts them through the palette and uploads them
// to the window surface. With a display (DISPLAY set, e.g. an Xvfb) that is
// the real upload to an X11 window; without one, SDL's offscreen driver, so
// the conversion alone. The first line says which.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "core/core.h"
#include "sdl/presenter.h"

namespace {

screen::sdl::Presenter* updater = nullptr;

constexpr int GROUND_ROW = 469;  // the row the ball rolls on

// What a drawing call does to the page: new colours in rows first..last,
// and their marks. A new colour each time, so every pass really has
// something to upload (rows that show what they showed are not uploaded).
void draw_rows(int first, int last) {
  static std::uint8_t colour = 0;
  colour = static_cast<std::uint8_t>((colour + 1) % 16);
  std::lock_guard<std::mutex> guard(screen::core::lock());
  auto& page = screen::core::page();
  std::memset(&page.pixels[first * screen::WIDTH], colour, (last - first + 1) * screen::WIDTH);
  for (int row = first; row <= last; ++row) page.changed_rows.set(row);
}

// A pass with nothing to show: what the updater costs at each wake-up while
// the title waits.
void BM_PassNothingChanged(benchmark::State& state) {
  updater->pass();
  for (auto _ : state) updater->pass();
}
BENCHMARK(BM_PassNothingChanged);

// One changed row: a frame of the ball run (trail and status line aside).
void BM_PassOneRow(benchmark::State& state) {
  for (auto _ : state) {
    draw_rows(GROUND_ROW, GROUND_ROW);  // 640 bytes: a few ns of the figure
    updater->pass();
  }
  state.SetItemsProcessed(state.iterations() * screen::WIDTH);
}
BENCHMARK(BM_PassOneRow);

// The whole page: a stage just built, or the screen cleared.
void BM_PassWholePage(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    draw_rows(0, screen::HEIGHT - 1);
    state.ResumeTiming();
    updater->pass();
  }
  state.SetItemsProcessed(state.iterations() * screen::WIDTH * screen::HEIGHT);
}
BENCHMARK(BM_PassWholePage);

// A 640 x 480 window on the X display when there is one, else on SDL's
// offscreen driver; nullptr when neither opens.
SDL_Window* open_window() {
  const char* display = std::getenv("DISPLAY");
  const bool x11 = display != nullptr && *display != '\0';
  SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "offscreen");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return SDL_CreateWindow("updater bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                          screen::WIDTH, screen::HEIGHT, 0);
}

std::string what(SDL_Window* window) {
  const bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  return std::string(x11 ? "conversion + upload to an x11 window surface, "
                         : "conversion alone (no display: offscreen surface), ") +
         SDL_GetPixelFormatName(surface->format->format);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  SDL_Window* window = open_window();
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    std::fprintf(stderr, "updater_bench: no window: %s\n", SDL_GetError());
    return 1;
  }

  {
    screen::sdl::Presenter the_updater(window);
    updater = &the_updater;
    const std::string pass = what(window);
    std::printf(
        "updater pass: %s\n"
        "Each figure is one pass: lock, copy the marked rows out, convert, upload.\n"
        "items_per_second counts page pixels shown.\n\n",
        pass.c_str());
    std::fflush(stdout);
    benchmark::AddCustomContext("updater pass", pass);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
