// The picture's two shared-memory buffers: one the compositor may be reading
// while we write the other, reused from picture to picture. A buffer the
// compositor has not released is never written; each buffer remembers the
// rows that changed since it was last painted, and is brought up to date with
// exactly those: the rows changed since the last picture from the page, the
// others from the buffer painted last, which holds them already.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <utility>

#include "desktop/picture.h"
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

  // Buffers of width x height device pixels: a strip of `strip_rows` rows at
  // the top (our title bar; 0 for none) and below it the picture, placed as
  // desktop::Picture places it. New ones (every row stale, black around the
  // picture) when any of the three changed. False when the memory cannot be
  // had (a file-size or memory limit): the buffers there were stay as they
  // were.
  bool prepare(int width, int height, int strip_rows);
  // Marks rows changed for every buffer.
  void changed(const std::bitset<HEIGHT>& rows) {
    for (Slot& s : slots_) s.stale |= rows;
  }
  // What paints the strip: into every buffer before its first picture, and
  // again after strip_changed().
  using StripPainter = std::function<void(std::uint32_t* pixels, int width, int rows)>;
  void set_strip(StripPainter painter) {
    strip_painter_ = std::move(painter);
    strip_changed();
  }
  void strip_changed() {
    for (Slot& s : slots_) s.strip_stale = true;
  }

  // The page's rows paint() will need, given the rows changed since the
  // last picture went up (`pending`): those, and every row of the free
  // buffer while no buffer of this size holds a picture yet; none while the
  // compositor holds both.
  std::bitset<HEIGHT> rows_needed(const std::bitset<HEIGHT>& pending) const;
  // A free buffer brought up to date, with the rows of rows_needed(pending)
  // painted in from `page` (nullptr when the caller has none: then only a
  // buffer that needs no row of it). nullptr while the compositor holds both,
  // or when the buffer would need rows of a page not given. The caller
  // attaches it at once: it is busy from now until the compositor releases it.
  wl_buffer* paint(const std::uint8_t* page, const std::bitset<HEIGHT>& pending);

  // The device rows page rows first..last cover in a buffer, strip included.
  desktop::RowSpan lines_of(int first, int last) const;
  const desktop::Placement& placement() const { return slots_[0].picture.placement(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int strip_rows() const { return strip_rows_; }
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
    desktop::Picture picture;  // the buffer's memory below the strip
  };

  int free_slot() const;  // -1 while the compositor holds both
  void copy_rows(const Slot& from, Slot& to, const std::bitset<HEIGHT>& rows) const;
  void drop();

  wl_shm* shm_;
  Slot slots_[2];
  int newest_ = -1;  // the slot painted last, -1 before any
  void* memory_ = nullptr;
  std::size_t size_ = 0;
  int width_ = 0;
  int height_ = 0;
  int strip_rows_ = 0;
  StripPainter strip_painter_;
};

}  // namespace screen::native::wayland
