// The runs of adjacent marked rows in a set of changed rows: a backend moves
// the picture a run at a time (one canvas put, one window rectangle).
#pragma once

#include <bitset>
#include <cstddef>

namespace screen::core {

// Calls f(first, last) for each run of adjacent marked rows, top to bottom;
// first and last are both marked, and the rows around the run are not.
template <std::size_t N, typename F>
void for_each_run(const std::bitset<N>& rows, F f) {
  constexpr int count = static_cast<int>(N);
  const auto marked = [&rows](int row) { return rows.test(static_cast<std::size_t>(row)); };
  int row = 0;
  while (row < count) {
    if (!marked(row)) {
      ++row;
      continue;
    }
    int last = row;
    while (last + 1 < count && marked(last + 1)) ++last;
    f(row, last);
    row = last + 1;
  }
}

}  // namespace screen::core
