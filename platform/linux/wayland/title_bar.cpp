// The title bar painted with the game's own glyphs, in whole blocks of device
// pixels so that it is as crisp as the picture, and its pointer: the
// desktop's arrow over it, its boxes acting on a release over the box they
// were pressed on.
#include "linux/wayland/title_bar.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/core.h"
#include "linux/wayland/arrow.h"
#include "linux/wayland/globals.h"
#include "linux/wayland/shared_memory.h"
#include "platform/screen.h"

namespace screen::native::wayland {
namespace {

constexpr std::uint32_t BTN_LEFT = 0x110;  // linux/input-event-codes.h
constexpr std::uint32_t BTN_RIGHT = 0x111;

// Palette entries: blue with white letters while the window has the focus,
// dark grey with light grey ones while it has not.
constexpr std::uint8_t ACTIVE_BACK = 1;
constexpr std::uint8_t ACTIVE_INK = 15;
constexpr std::uint8_t INACTIVE_BACK = 8;
constexpr std::uint8_t INACTIVE_INK = 7;

constexpr int MARGIN = 8;  // units left of the caption, and above every glyph
constexpr int BOXES = WIDTH - 3 * TitleBar::BOX_WIDTH;  // where the boxes start
using Bitmap = std::array<std::uint8_t, 8>;
constexpr Bitmap MINIMISE_BOX = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
constexpr Bitmap MAXIMISE_BOX = {0xFF, 0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
constexpr Bitmap CLOSE_BOX = {0xC3, 0x66, 0x3C, 0x18, 0x18, 0x3C, 0x66, 0xC3};

std::uint32_t xrgb(std::uint8_t index) {
  const core::Rgb& c = core::palette()[index];
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Where units fall in device pixels, and the glyphs' whole block size.
struct Grid {
  int width;   // device pixels for WIDTH units
  int height;  // device pixels for BAR_HEIGHT units
  int block;   // device pixels a glyph pixel
  int x(int units) const { return units * width / WIDTH; }
  int y(int units) const { return units * height / TitleBar::BAR_HEIGHT; }
};

// One 8 x 8 bitmap with its top-left corner at (x, y) units.
void put(std::uint32_t* pixels, const Grid& grid, int x, int y, const Bitmap& bits,
         std::uint32_t ink) {
  const int left = grid.x(x);
  const int top = grid.y(y);
  for (int row = 0; row < 8 * grid.block && top + row < grid.height; ++row) {
    std::uint32_t* out = pixels + static_cast<std::size_t>(top + row) * grid.width + left;
    const std::uint8_t line = bits[static_cast<std::size_t>(row / grid.block)];
    for (int column = 0; column < 8 * grid.block && left + column < grid.width; ++column) {
      if ((line & (0x80 >> (column / grid.block))) != 0) out[column] = ink;
    }
  }
}

}  // namespace

TitleBar::TitleBar(const Globals& globals, std::string caption, XdgToplevel& toplevel,
                   std::function<void()> close_asked)
    : globals_(globals),
      caption_(std::move(caption)),
      toplevel_(toplevel),
      close_asked_(std::move(close_asked)) {}

TitleBar::~TitleBar() {
  if (cursor_surface_) wl_surface_destroy(cursor_surface_);
  if (cursor_buffer_) wl_buffer_destroy(cursor_buffer_);
}

void TitleBar::paint(std::uint32_t* pixels, int width, int height, bool active) const {
  const Grid grid{width, height, std::max(1, std::min(width / WIDTH, height / BAR_HEIGHT))};
  const std::uint32_t back = xrgb(active ? ACTIVE_BACK : INACTIVE_BACK);
  const std::uint32_t ink = xrgb(active ? ACTIVE_INK : INACTIVE_INK);
  std::fill(pixels, pixels + static_cast<std::size_t>(width) * height, back);
  // The caption as far as it fits before the boxes; code page 437 has the
  // printable ASCII where ASCII has it, and anything else shows as '?'.
  const std::size_t room = (BOXES - 2 * MARGIN) / 8;
  for (std::size_t i = 0; i < caption_.size() && i < room; ++i) {
    const auto c = static_cast<unsigned char>(caption_[i]);
    const std::uint8_t code = c >= 0x20 && c < 0x7F ? c : '?';
    put(pixels, grid, MARGIN + static_cast<int>(i) * 8, MARGIN, core::glyph(code), ink);
  }
  const int first = BOXES + (BOX_WIDTH - 8) / 2;
  put(pixels, grid, first, MARGIN, MINIMISE_BOX, ink);
  put(pixels, grid, first + BOX_WIDTH, MARGIN, MAXIMISE_BOX, ink);
  put(pixels, grid, first + 2 * BOX_WIDTH, MARGIN, CLOSE_BOX, ink);
}

TitleBar::Box TitleBar::box_at(double x, double y) {
  if (y < 0 || y >= BAR_HEIGHT || x < BOXES || x >= WIDTH) return Box::NONE;
  switch (static_cast<int>(x - BOXES) / BOX_WIDTH) {
    case 0:
      return Box::MINIMISE;
    case 1:
      return Box::MAXIMISE;
    default:
      return Box::CLOSE;
  }
}

// The desktop's arrow over the bar, from its cursor theme (XCURSOR_THEME and
// XCURSOR_SIZE, as desktops set them; a plain arrow of our own where no theme
// has one), at the window's scale. Read the first time the pointer comes
// over the bar, not at start, and only the arrow (arrow.h).
void TitleBar::entered(wl_pointer* pointer, std::uint32_t serial, int scale) {
  if (cursor_buffer_ == nullptr || cursor_scale_ != scale) load_arrow(scale);
  if (cursor_buffer_ == nullptr) return;
  if (cursor_surface_ == nullptr) {
    cursor_surface_ = wl_compositor_create_surface(globals_.compositor);
  }
  wl_surface_attach(cursor_surface_, cursor_buffer_, 0, 0);
  wl_surface_set_buffer_scale(cursor_surface_, cursor_buffer_scale_);
  wl_surface_damage_buffer(cursor_surface_, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(cursor_surface_);
  wl_pointer_set_cursor(pointer, serial, cursor_surface_, cursor_hot_x_, cursor_hot_y_);
}

void TitleBar::load_arrow(int scale) {
  if (cursor_buffer_) wl_buffer_destroy(cursor_buffer_);
  cursor_buffer_ = nullptr;
  cursor_scale_ = scale;
  const char* size_text = std::getenv("XCURSOR_SIZE");
  const int asked = size_text != nullptr ? std::atoi(size_text) : 0;
  const int size = asked > 0 && asked <= 256 ? asked : 24;
  Arrow arrow = theme_arrow(std::getenv("XCURSOR_THEME"), size * scale, cursor_folders());
  if (arrow.width == 0) arrow = plain_arrow(scale);
  // A buffer scale must divide the image's size.
  const int k = arrow.width % scale == 0 && arrow.height % scale == 0 ? scale : 1;
  const std::size_t bytes = arrow.argb.size() * 4;
  const int fd = shared_memory(bytes);
  if (fd < 0) return;
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory != MAP_FAILED) {
    std::memcpy(memory, arrow.argb.data(), bytes);
    munmap(memory, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(globals_.shm, fd, static_cast<std::int32_t>(bytes));
    cursor_buffer_ = wl_shm_pool_create_buffer(pool, 0, arrow.width, arrow.height, arrow.width * 4,
                                               WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    cursor_buffer_scale_ = k;
    cursor_hot_x_ = arrow.hot_x / k;
    cursor_hot_y_ = arrow.hot_y / k;
  }
  close(fd);
}

void TitleBar::button(std::uint32_t serial, std::uint32_t button, bool down, double x, double y) {
  const Box box = box_at(x, y);
  if (button == BTN_RIGHT && down && box == Box::NONE) {
    toplevel_.window_menu(serial, static_cast<int>(x), static_cast<int>(y));
    return;
  }
  if (button != BTN_LEFT) return;
  if (down) {
    pressed_ = box;
    if (box == Box::NONE) toplevel_.move(serial);
    return;
  }
  if (std::exchange(pressed_, Box::NONE) != box) return;
  switch (box) {
    case Box::MINIMISE:
      toplevel_.minimise();
      break;
    case Box::MAXIMISE:
      toplevel_.maximise();
      break;
    case Box::CLOSE:
      close_asked_();
      break;
    case Box::NONE:
      break;
  }
}

}  // namespace screen::native::wayland
