// Order statistics of a set of timings (nearest-rank percentiles), as the
// measurement tools print them. Holds no timing logic of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace xbench {

struct Summary {
  std::size_t n = 0;
  double min = 0, median = 0, mean = 0, p95 = 0, p99 = 0, max = 0;
};

// Nearest rank: the smallest sample with at least p % of the samples at or below it.
inline double percentile_sorted(const std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::size_t rank =
      static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size()) + 0.999999999);
  rank = std::clamp<std::size_t>(rank, 1, v.size());
  return v[rank - 1];
}

inline Summary summarize(std::vector<double> v) {
  Summary s;
  s.n = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.min = v.front();
  s.max = v.back();
  s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  double sum = 0;
  for (double x : v) sum += x;
  s.mean = sum / static_cast<double>(v.size());
  s.p95 = percentile_sorted(v, 95);
  s.p99 = percentile_sorted(v, 99);
  return s;
}

}  // namespace xbench
