// The updater's page copy, in memory of its own (system.h) so its pages can
// be handed back.
#include "desktop/page_copy.h"

#include <cstring>

#include "core/core.h"
#include "desktop/system.h"

namespace screen::desktop {
namespace {

constexpr std::size_t SIZE = static_cast<std::size_t>(WIDTH) * HEIGHT;
// A pass over more rows than this gives its pages back: a stage built or the
// screen cleared, not a frame of the ball run.
constexpr std::size_t RELEASE_ROWS = 48;

}  // namespace

PageCopy::PageCopy() {
  if (std::uint8_t* memory = system::map_pages(SIZE)) {
    memory_ = memory;
    mapped_ = true;
  } else {
    fallback_.resize(SIZE);
    memory_ = fallback_.data();
  }
}

PageCopy::~PageCopy() {
  if (mapped_) system::unmap_pages(memory_, SIZE);
}

std::bitset<HEIGHT> PageCopy::take(const std::bitset<HEIGHT>& also) {
  core::Page& page = core::page();
  const std::bitset<HEIGHT> rows = page.changed_rows | also;
  page.changed_rows.reset();
  if (rows.none()) return rows;
  for (int row = 0; row < HEIGHT; ++row) {
    if (rows.test(row)) std::memcpy(&memory_[row * WIDTH], &page.pixels[row * WIDTH], WIDTH);
  }
  return rows;
}

void PageCopy::done_with(const std::bitset<HEIGHT>& rows) {
  if (mapped_ && rows.count() > RELEASE_ROWS) system::release_pages(memory_, SIZE);
}

}  // namespace screen::desktop
