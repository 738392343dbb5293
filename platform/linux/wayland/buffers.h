// The picture's two shared-memory buffers: one the compositor may be reading
// while we write the other, reused from picture to picture. A buffer the
// compositor has not released is never written; each buffer remembers the
// rows that changed since it was last painted, so the one we paint is brought
// up to date with exactly those.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <utility>

#include "core/fit.h"
#include "platform/screen.h"

struct wl_buffer;
struct wl_shm;

namespace screen::native::wayland {

class Buffers {
 public:
  explicit Buffers(wl_shm* shm) : shm_(shm) {}
  ~Buffers() { drop(); }
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;

  // Buffers of width x height device pixels with the picture placed by
  // `place`; new ones (every row stale, black around the picture) when the
  // size or the place changed. False when the memory cannot be had (a
  // file-size or memory limit): the buffers there were stay as they were.
  bool prepare(int width, int height, core::Fit place);
  // Marks rows changed for every buffer.
  void changed(const std::bitset<HEIGHT>& rows) {
    for (Slot& s : slots_) s.stale |= rows;
  }
  // The top `rows` device rows, above the picture, that `painter` paints
  // (our title bar; 0 rows for none): into every buffer before its first
  // picture, and again after strip_changed().
  using StripPainter = std::function<void(std::uint32_t* pixels, int width, int rows)>;
  void set_strip(int rows, StripPainter painter) {
    strip_rows_ = rows;
    strip_painter_ = std::move(painter);
    strip_changed();
  }
  void strip_changed() {
    for (Slot& s : slots_) s.strip_stale = true;
  }
  // A free buffer with every stale row of `page` painted in, nullptr while
  // the compositor holds both. The caller attaches it at once: it is busy
  // from now until the compositor releases it.
  wl_buffer* paint(const std::uint8_t* page);

  int width() const { return width_; }
  int height() const { return height_; }
  int strip_rows() const { return strip_rows_; }
  const core::Fit& place() const { return place_; }
  bool ready() const { return memory_ != nullptr; }

  // The compositor's release (the listener's).
  void released(wl_buffer* buffer);

 private:
  struct Slot {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false;
    std::bitset<HEIGHT> stale;
    bool strip_stale = true;
  };

  void drop();
  void paint_rows(Slot& slot, const std::uint8_t* page) const;

  wl_shm* shm_;
  Slot slots_[2];
  void* memory_ = nullptr;
  std::size_t size_ = 0;
  int width_ = 0;
  int height_ = 0;
  core::Fit place_;
  int strip_rows_ = 0;
  StripPainter strip_painter_;
};

}  // namespace screen::native::wayland
