// The window-surface path of the updater: convert the marked rows, upload
// them as one rectangle per run of adjacent rows (X11 sends one image a
// rectangle).
#include "sdl/presenter.h"

#include <algorithm>
#include <array>

#include "core/core.h"
#include "core/row_runs.h"

namespace screen::sdl {

bool Presenter::bind_surface() {
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) return false;
  std::array<std::uint32_t, 256> colours{};
  const auto& palette = core::palette();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = SDL_MapRGB(surface_->format, palette[i].r, palette[i].g, palette[i].b);
  }
  SurfaceMemory memory;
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
  const Placement& p = picture_.placement();
  // One rectangle per run of marked rows: the marks are exact, so each
  // marked row has pixels to upload.
  core::for_each_run(rows, [&](int first, int last) {
    const RowSpan lines = picture_.draw_rows(page, first, last);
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
