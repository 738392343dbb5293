// The two buffers in one memfd shared with the compositor (shared_memory.h),
// the colour indexes painted into them as XRGB8888 by desktop::Picture, below
// the strip.
#include "linux/wayland/buffers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cstring>

#include "core/core.h"
#include "core/row_runs.h"
#include "linux/wayland/shared_memory.h"

namespace screen::native::wayland {
namespace {

const std::array<std::uint32_t, 256>& xrgb_palette() {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    const auto& rgb = core::palette();
    for (std::size_t i = 0; i < t.size(); ++i) {
      t[i] = (std::uint32_t{rgb[i].r} << 16) | (std::uint32_t{rgb[i].g} << 8) | rgb[i].b;
    }
    return t;
  }();
  return table;
}

void on_release(void* data, wl_buffer* buffer) { static_cast<Buffers*>(data)->released(buffer); }

const wl_buffer_listener RELEASE = {&on_release};

}  // namespace

bool Buffers::prepare(int width, int height, int strip_rows) {
  if (memory_ && width == width_ && height == height_ && strip_rows == strip_rows_) return true;
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t one = stride * static_cast<std::size_t>(height);
  const int fd = shared_memory(2 * one);
  if (fd < 0) return false;  // the buffers there were, if any, stay
  // A fresh memfd reads as zeros: both buffers start black around the picture.
  void* memory = mmap(nullptr, 2 * one, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return false;  // the buffers there were, if any, stay
  }
  drop();
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(2 * one));
  close(fd);  // the pool holds its own
  for (int i = 0; i < 2; ++i) {
    Slot& s = slots_[i];
    s.buffer = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * one), width, height,
                                         static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(s.buffer, &RELEASE, this);
    s.pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(memory) + i * one);
    s.busy = false;
    s.stale.set();
    s.strip_stale = true;
    desktop::SurfaceMemory below_strip;
    below_strip.pixels = reinterpret_cast<std::uint8_t*>(s.pixels + stride / 4 * strip_rows);
    below_strip.pitch = static_cast<int>(stride);
    below_strip.width = width;
    below_strip.height = height - strip_rows;
    s.picture.bind(below_strip, xrgb_palette(), 0);
  }
  wl_shm_pool_destroy(pool);  // the buffers keep the memory shared
  memory_ = memory;
  size_ = 2 * one;
  width_ = width;
  height_ = height;
  strip_rows_ = strip_rows;
  newest_ = -1;
  return true;
}

int Buffers::free_slot() const {
  for (int i = 0; i < 2; ++i) {
    if (!slots_[i].busy && slots_[i].buffer) return i;
  }
  return -1;
}

std::bitset<HEIGHT> Buffers::rows_needed(const std::bitset<HEIGHT>& pending) const {
  const int free = free_slot();
  if (free < 0) return {};
  return newest_ < 0 ? slots_[free].stale | pending : pending;
}

wl_buffer* Buffers::paint(const std::uint8_t* page, const std::bitset<HEIGHT>& pending) {
  const int free = free_slot();
  if (free < 0) return nullptr;
  Slot& slot = slots_[free];
  const std::bitset<HEIGHT> from_page = rows_needed(pending) & slot.stale;
  if (from_page.any() && !page) return nullptr;
  if (slot.strip_stale && strip_rows_ > 0 && strip_rows_ <= height_ && strip_painter_) {
    strip_painter_(slot.pixels, width_, strip_rows_);
  }
  slot.strip_stale = false;
  // (The buffer painted last, free again, lacks nothing but the pending rows.)
  if (newest_ >= 0 && newest_ != free) copy_rows(slots_[newest_], slot, slot.stale & ~from_page);
  core::for_each_run(from_page,
                     [&](int first, int last) { slot.picture.draw_rows(page, first, last); });
  slot.stale.reset();
  slot.busy = true;
  newest_ = free;
  return slot.buffer;
}

desktop::RowSpan Buffers::lines_of(int first, int last) const {
  const desktop::RowSpan lines = slots_[0].picture.lines_of(first, last);
  return {lines.top + strip_rows_, lines.bottom + strip_rows_};
}

// Whole device rows: the bars beside the picture are black in both alike.
void Buffers::copy_rows(const Slot& from, Slot& to, const std::bitset<HEIGHT>& rows) const {
  core::for_each_run(rows, [&](int first, int last) {
    const desktop::RowSpan lines = lines_of(first, last);
    const std::size_t at = static_cast<std::size_t>(lines.top) * width_;
    std::memcpy(to.pixels + at, from.pixels + at,
                static_cast<std::size_t>(lines.bottom - lines.top) * width_ * 4);
  });
}

void Buffers::released(wl_buffer* buffer) {
  for (Slot& s : slots_) {
    if (s.buffer == buffer) s.busy = false;
  }
}

void Buffers::drop() {
  for (Slot& s : slots_) {
    // Destroying a buffer the compositor still holds is allowed: it keeps
    // what it shows until the next buffer arrives.
    if (s.buffer) wl_buffer_destroy(s.buffer);
    s = Slot{};
  }
  if (memory_) munmap(memory_, size_);
  memory_ = nullptr;
  size_ = 0;
  width_ = height_ = strip_rows_ = 0;
  newest_ = -1;
}

}  // namespace screen::native::wayland
