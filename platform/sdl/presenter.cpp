// The window-surface path of the updater: take the marked rows, convert
// them, upload them as one rectangle per run of adjacent rows (X11 sends one
// image a rectangle); and how the game thread wakes it for a pass.
#include "sdl/presenter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "core/core.h"
#include "core/row_runs.h"

namespace screen::sdl {
namespace {

// Set once a wake-up is on its way and the updater has not yet run its
// pass, so a burst of drawing wakes it once, not once a call.
std::atomic<bool> wake_pending{false};

}  // namespace

UpdaterWait& updater_wait() {
  static UpdaterWait wait;
  return wait;
}

void wake_updater() {
  if (!wake_pending.exchange(true, std::memory_order_acq_rel)) updater_wait().wake();
}

bool Presenter::pass() {
  wake_pending.store(false, std::memory_order_release);
  std::bitset<HEIGHT> rows;
  {
    std::lock_guard<std::mutex> guard(core::lock());
    // A new presenter has no surface yet, so a new window shows the whole page.
    rows = shown_.take(needs_whole_page());
  }
  const bool presented = show(shown_.data(), rows);
  shown_.done_with(rows);
  return presented;
}

bool Presenter::bind_surface() {
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) return false;
  std::array<std::uint32_t, 256> colours{};
  const auto& palette = core::palette();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = SDL_MapRGB(surface_->format, palette[i].r, palette[i].g, palette[i].b);
  }
  desktop::SurfaceMemory memory;
  memory.pixels = static_cast<std::uint8_t*>(surface_->pixels);
  memory.pitch = surface_->pitch;
  memory.width = std::min(surface_->w, limit_width_);
  memory.height = std::min(surface_->h, limit_height_);
  memory.bytes_per_pixel = surface_->format->BytesPerPixel;
  picture_.bind(memory, colours, SDL_MapRGB(surface_->format, 0, 0, 0));
  return true;
}

bool Presenter::show(const std::uint8_t* page, std::bitset<HEIGHT> rows) {
  bool whole = false;
  if (surface_ == nullptr) {
    if (!bind_surface()) return false;
    picture_.clear();
    rows.set();
    whole = true;
  }
  if (rows.none() && !repaint_) return false;  // the idle pass: nothing to do
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  rects_.clear();
  const desktop::Placement& p = picture_.placement();
  // One rectangle per run of marked rows: the marks are exact, so each
  // marked row has pixels to upload.
  core::for_each_run(rows, [&](int first, int last) {
    const desktop::RowSpan lines = picture_.draw_rows(page, first, last);
    if (lines.bottom > lines.top) {
      rects_.push_back({p.x, lines.top, p.width, lines.bottom - lines.top});
    }
  });
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  bool uploaded = true;
  if (whole || repaint_) {
    SDL_UpdateWindowSurface(window_);
  } else if (!rects_.empty()) {
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  } else {
    uploaded = false;
  }
  repaint_ = false;
  return uploaded;
}

}  // namespace screen::sdl
