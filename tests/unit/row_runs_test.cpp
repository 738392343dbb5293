// The runs of changed rows the backends move the picture by: each run whole,
// none merged across an unmarked row, the first and the last row included.
#include <bitset>
#include <numeric>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/row_runs.h"
#include "platform/screen.h"

namespace {

using Runs = std::vector<std::pair<int, int>>;

Runs runs_of(const std::vector<int>& marked) {
  std::bitset<screen::HEIGHT> rows;
  for (int row : marked) rows.set(static_cast<std::size_t>(row));
  Runs runs;
  screen::core::for_each_run(rows,
                             [&runs](int first, int last) { runs.emplace_back(first, last); });
  return runs;
}

TEST(RowRuns, EachRunOfAdjacentRowsOnce) {
  const int last = screen::HEIGHT - 1;
  std::vector<int> every_row(screen::HEIGHT);
  std::iota(every_row.begin(), every_row.end(), 0);
  const struct {
    const char* name;
    std::vector<int> marked;
    Runs runs;
  } cases[] = {
      {"none", {}, {}},
      {"the first row", {0}, {{0, 0}}},
      {"the last row", {last}, {{last, last}}},
      {"every row", every_row, {{0, last}}},
      {"three runs", {0, 1, 2, 4, 6, 7}, {{0, 2}, {4, 4}, {6, 7}}},
      {"a run to the bottom", {last - 1, last, 3}, {{3, 3}, {last - 1, last}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runs_of(c.marked), c.runs) << c.name;
  }
}

}  // namespace
