// The costliest drawing and text calls the game makes, timed on the headless
// core (no window, so this is the call itself: lock, pixels, row marks).
#include <benchmark/benchmark.h>

#include <climits>

#include "headless/headless.h"

namespace {

void open_page() {
  headless::reset();
  screen::open_screen();
}

void BM_FillRectFullScreen(benchmark::State& state) {
  open_page();
  int colour = 0;
  for (auto _ : state) screen::fill_rect(0, 0, 639, 479, ++colour & 15);
  state.SetItemsProcessed(state.iterations() * screen::WIDTH * screen::HEIGHT);
}
BENCHMARK(BM_FillRectFullScreen);

void BM_ClearScreen(benchmark::State& state) {
  open_page();
  for (auto _ : state) screen::clear_screen();
}
BENCHMARK(BM_ClearScreen);

// The status line: 44 characters on the bottom text row, no line break.
void BM_PrintStatusLine(benchmark::State& state) {
  open_page();
  const std::string status = "SCORE 000123   HI-SCORE 000456   STAGE 01   ";
  for (auto _ : state) {
    screen::set_cursor(60, 1);
    screen::print_text(status, false);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(status.size()));
}
BENCHMARK(BM_PrintStatusLine);

void BM_OutlineRectFullScreen(benchmark::State& state) {
  open_page();
  for (auto _ : state) screen::outline_rect(0, 0, 639, 479, 15);
}
BENCHMARK(BM_OutlineRectFullScreen);

// Shallow and steep lines from far off the page: the clipping must cost only
// the visible span, not the millions of off-page steps.
void BM_LineFarOffShallow(benchmark::State& state) {
  open_page();
  for (auto _ : state) screen::line(-1000000, -500000, 1000000, 500000 + 480, 14);
}
BENCHMARK(BM_LineFarOffShallow);

void BM_LineWholeIntRangeDiagonal(benchmark::State& state) {
  open_page();
  for (auto _ : state) screen::line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 14);
}
BENCHMARK(BM_LineWholeIntRangeDiagonal);

void BM_LineAcrossThePage(benchmark::State& state) {
  open_page();
  for (auto _ : state) screen::line(0, 0, 639, 479, 14);
}
BENCHMARK(BM_LineAcrossThePage);

}  // namespace
