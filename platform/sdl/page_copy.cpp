// The updater's page copy, in an anonymous mapping of its own so madvise()
// can hand its pages back.
#include "sdl/page_copy.h"

#include <sys/mman.h>

#include <cstring>

#include "core/core.h"

namespace screen::sdl {
namespace {

constexpr std::size_t SIZE = static_cast<std::size_t>(WIDTH) * HEIGHT;
// A pass over more rows than this gives its pages back: a stage built or the
// screen cleared, not a frame of the ball run.
constexpr std::size_t RELEASE_ROWS = 48;

}  // namespace

PageCopy::PageCopy() {
  void* memory = mmap(nullptr, SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory != MAP_FAILED) {
    memory_ = static_cast<std::uint8_t*>(memory);
    mapped_ = true;
  } else {
    fallback_.resize(SIZE);
    memory_ = fallback_.data();
  }
}

PageCopy::~PageCopy() {
  if (mapped_) munmap(memory_, SIZE);
}

std::bitset<HEIGHT> PageCopy::take(bool all) {
  core::Page& page = core::page();
  std::bitset<HEIGHT> rows = page.changed_rows;
  if (all) rows.set();
  page.changed_rows.reset();
  if (rows.none()) return rows;
  for (int row = 0; row < HEIGHT; ++row) {
    if (rows.test(row)) std::memcpy(&memory_[row * WIDTH], &page.pixels[row * WIDTH], WIDTH);
  }
  return rows;
}

void PageCopy::done_with(const std::bitset<HEIGHT>& rows) {
  if (mapped_ && rows.count() > RELEASE_ROWS) madvise(memory_, SIZE, MADV_DONTNEED);
}

}  // namespace screen::sdl
