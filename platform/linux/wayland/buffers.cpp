// The two buffers in one memfd shared with the compositor (shared_memory.h), and the colour
// indexes painted into them as XRGB8888 blocks of the picture's scale.
#include "linux/wayland/buffers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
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

bool Buffers::prepare(int width, int height, core::Fit place) {
  if (memory_ && width == width_ && height == height_ && place.scale == place_.scale &&
      place.x == place_.x && place.y == place_.y) {
    return true;
  }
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
  }
  wl_shm_pool_destroy(pool);  // the buffers keep the memory shared
  memory_ = memory;
  size_ = 2 * one;
  width_ = width;
  height_ = height;
  place_ = place;
  return true;
}

wl_buffer* Buffers::paint(const std::uint8_t* page) {
  for (Slot& s : slots_) {
    if (s.busy || !s.buffer) continue;
    if (s.strip_stale && strip_rows_ > 0 && strip_rows_ <= height_ && strip_painter_) {
      strip_painter_(s.pixels, width_, strip_rows_);
    }
    s.strip_stale = false;
    paint_rows(s, page);
    s.stale.reset();
    s.busy = true;
    return s.buffer;
  }
  return nullptr;
}

void Buffers::paint_rows(Slot& slot, const std::uint8_t* page) const {
  const auto& colours = xrgb_palette();
  const int k = place_.scale;
  // The part of the picture inside the buffer (all of it but for a buffer
  // smaller than the picture).
  const int x0 = place_.x < 0 ? (-place_.x + k - 1) / k : 0;
  const int x1 = std::min(WIDTH, (width_ - place_.x) / k);
  core::for_each_run(slot.stale, [&](int first, int last) {
    for (int y = first; y <= last; ++y) {
      const int top = place_.y + y * k;
      if (top < 0 || top + k > height_) continue;
      std::uint32_t* row = slot.pixels + static_cast<std::size_t>(top) * width_;
      const std::uint8_t* source = page + static_cast<std::size_t>(y) * WIDTH;
      std::uint32_t* out = row + place_.x + x0 * k;
      for (int x = x0; x < x1; ++x) {
        const std::uint32_t c = colours[source[x]];
        for (int i = 0; i < k; ++i) *out++ = c;
      }
      // The other k - 1 device rows of this game row are copies of the first.
      for (int i = 1; i < k; ++i) {
        std::memcpy(row + static_cast<std::size_t>(i) * width_, row,
                    static_cast<std::size_t>(width_) * 4);
      }
    }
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
  width_ = height_ = 0;
}

}  // namespace screen::native::wayland
