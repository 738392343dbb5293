// Times the window updater's pass, the work the window backend does after
// the game has drawn: take the changed rows out of the page under the lock,
// convert them through the palette, upload them to the window surface.
// With a display (DISPLAY set, e.g. an Xvfb) that is the real upload to an
// X11 window; without one, the conversion alone. The first line says which.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/core.h"
#include "platform/sdl/updater_rig.h"

namespace {

screen::sdl::UpdaterRig* rig = nullptr;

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
  rig->pass();
  for (auto _ : state) rig->pass();
}
BENCHMARK(BM_PassNothingChanged);

// One changed row: a frame of the ball run (trail and status line aside).
void BM_PassOneRow(benchmark::State& state) {
  for (auto _ : state) {
    draw_rows(GROUND_ROW, GROUND_ROW);  // 640 bytes: a few ns of the figure
    rig->pass();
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
    rig->pass();
  }
  state.SetItemsProcessed(state.iterations() * screen::WIDTH * screen::HEIGHT);
}
BENCHMARK(BM_PassWholePage);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  screen::sdl::UpdaterRig the_rig;
  rig = &the_rig;
  std::printf(
      "updater pass: %s\n"
      "Each figure is one pass: lock, copy the marked rows out, convert, upload.\n"
      "items_per_second counts page pixels shown.\n\n",
      rig->what().c_str());
  std::fflush(stdout);
  benchmark::AddCustomContext("updater pass", rig->what());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
