// A freshly opened headless page for each test, and a check that the page
// shows one colour exactly inside a set of boxes and 0 everywhere else.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "headless/headless.h"

struct Box {
  int x1, y1, x2, y2;  // inclusive, x1 <= x2, y1 <= y2

  bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::reset();
    ASSERT_TRUE(screen::open_screen());
    clear_marks();
  }

  static void clear_marks() {
    std::lock_guard<std::mutex> guard(screen::core::lock());
    screen::core::page().changed_rows.reset();
  }

  static std::bitset<screen::HEIGHT> marks() {
    std::lock_guard<std::mutex> guard(screen::core::lock());
    return screen::core::page().changed_rows;
  }

  // Every pixel is `colour` inside one of `boxes` and 0 outside all of them.
  static ::testing::AssertionResult shows_only(const std::vector<Box>& boxes, int colour) {
    int wrong = 0;
    std::ostringstream first;
    std::lock_guard<std::mutex> guard(screen::core::lock());
    const auto& pixels = screen::core::page().pixels;
    for (int y = 0; y < screen::HEIGHT; ++y) {
      for (int x = 0; x < screen::WIDTH; ++x) {
        bool inside = false;
        for (const Box& b : boxes) inside = inside || b.contains(x, y);
        const int want = inside ? colour : 0;
        const int got = pixels[static_cast<std::size_t>(y * screen::WIDTH + x)];
        if (got != want && wrong++ == 0) {
          first << "pixel (" << x << "," << y << ") is " << got << ", want " << want;
        }
      }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " wrong pixels; first: " << first.str();
  }
};
