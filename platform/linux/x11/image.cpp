// The picture's memory: an MIT-SHM segment, or plain memory and PutImage.
#include "linux/x11/image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/core.h"

namespace screen::native::x11 {
namespace {

// Finds how a visual lays out its pixels, keeps one window-sized buffer in that layout, and sends
// parts of it to the window. of_visual() gives the PixelFormat an Image is built on; resize() then
// gets the memory and binds the picture to it, and has to come before drawing or send(). The
// buffer is either shared_ or plain_, and a non-null shared_ is what picks the MIT-SHM path. Each
// resize() drops the old buffer with its contents.
int shift_of(std::uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); }
int bits_of(std::uint32_t mask) { return __builtin_popcount(mask); }

// An 8-bit component in a field of `mask`: its top bits, or spread over a
// wider field.
std::uint32_t component(std::uint8_t value, std::uint32_t mask) {
  const int bits = bits_of(mask);
  std::uint32_t v = value;
  if (bits <= 8) {
    // Five bits take 255 >> 3 = 31; an empty mask shifts the whole value out and gives 0.
    v >>= 8 - bits;
  } else {
    // The value's top bits fill the low bits the shift leaves empty, so full stays full: at 10
    // bits, 255 becomes 1020 | 3 = 1023.
    v = (v << (bits - 8)) | (v >> (16 - bits));
  }
  return (v << shift_of(mask)) & mask;
}

}  // namespace

PixelFormat PixelFormat::of_visual(const xcb_setup_t* setup, const xcb_visualtype_t& visual,
                                   std::uint8_t depth) {
  PixelFormat format;
  if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR &&
      visual._class != XCB_VISUAL_CLASS_DIRECT_COLOR) {
    return format;
  }
  xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
  for (; it.rem > 0; xcb_format_next(&it)) {
    // The visual's depth counts colour bits, not storage: depth 24 may be kept in 32-bit pixels,
    // so the size comes from the server's format list. Without a usable entry bytes_per_pixel
    // stays 0, which callers read as no format.
    if (it.data->depth != depth) continue;
    const int bytes = it.data->bits_per_pixel / 8;
    if (it.data->bits_per_pixel % 8 == 0 && bytes >= 2 && bytes <= 4)
      format.bytes_per_pixel = bytes;
  }
  format.red_mask = visual.red_mask;
  format.green_mask = visual.green_mask;
  format.blue_mask = visual.blue_mask;
  format.depth = depth;
  return format;
}

std::uint32_t PixelFormat::pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  return component(r, red_mask) | component(g, green_mask) | component(b, blue_mask);
}

Image::Image(const Connection& x, xcb_window_t window, const PixelFormat& format)
    : x_(x), window_(window), format_(format) {
  gc_ = xcb_generate_id(x.get());
  const std::uint32_t no_exposures = 0;
  xcb_create_gc(x.get(), gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x.get(), &xcb_shm_id);
  shm_offered_ = shm != nullptr && shm->present != 0;
}

Image::~Image() {
  detach_shared();
  xcb_free_gc(x_.get(), gc_);
}

bool Image::attach_shared(std::size_t bytes) {
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return false;
  void* memory = shmat(id, nullptr, 0);
  // shmat() says it failed with (void*) -1, which is no address a mapping
  // can start at.
  if (reinterpret_cast<std::intptr_t>(memory) == -1) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const xcb_shm_seg_t segment = xcb_generate_id(x_.get());
  // The checked request waits for the server's answer, so it has attached or refused before the
  // segment is marked for removal below.
  xcb_generic_error_t* error = xcb_request_check(
      x_.get(), xcb_shm_attach_checked(x_.get(), segment, static_cast<std::uint32_t>(id), 0));
  // Marked for removal at once: the segment goes when both sides let go,
  // even if we end without saying so.
  shmctl(id, IPC_RMID, nullptr);
  if (error != nullptr) {  // a server on another machine cannot share it
    std::free(error);
    shmdt(memory);
    // Later resizes then go straight to plain memory. A failed shmget() or shmat() leaves the flag
    // alone, so those are tried again.
    shm_offered_ = false;
    return false;
  }
  segment_ = segment;
  shared_ = static_cast<std::uint8_t*>(memory);
  return true;
}

void Image::detach_shared() {
  if (shared_ == nullptr) return;
  // Requests are handled in order, so puts already sent still find the segment attached on the
  // server's side, even after our own shmdt().
  xcb_shm_detach(x_.get(), segment_);
  shmdt(shared_);
  shared_ = nullptr;
}

bool Image::resize(int width, int height) {
  detach_shared();
  plain_.clear();
  plain_.shrink_to_fit();
  // At least one pixel each way, so the buffer is never asked for with zero bytes.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  // Five pixels of 3 bytes are 15 bytes, padded to 16. PutImage is given no pitch, so the padding
  // has to agree with the server's own.
  pitch_ = (width_ * format_.bytes_per_pixel + 3) / 4 * 4;  // lines padded to 32 bits
  const std::size_t bytes = static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_);
  std::uint8_t* memory = nullptr;
  if (shm_offered_ && attach_shared(bytes)) {
    memory = shared_;
  } else {
    try {
      plain_.resize(bytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
    memory = plain_.data();
  }
  std::array<std::uint32_t, 256> colours{};
  const auto& palette = core::palette();
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = format_.pixel(palette[i].r, palette[i].g, palette[i].b);
  }
  desktop::SurfaceMemory surface;
  surface.pixels = memory;
  surface.pitch = pitch_;
  surface.width = width_;
  surface.height = height_;
  surface.bytes_per_pixel = format_.bytes_per_pixel;
  // Bound before clear(), which needs the memory to write to.
  picture_.bind(surface, colours, format_.pixel(0, 0, 0));
  picture_.clear();
  return true;
}

void Image::send(int top, int bottom, int left, int width) {
  if (bottom <= top || width <= 0) return;
  if (shared_ != nullptr) {
    // Only coordinates travel: the pixels are read from the segment, at the same left and top they
    // take in the window.
    xcb_shm_put_image(x_.get(), window_, gc_, static_cast<std::uint16_t>(width_),
                      static_cast<std::uint16_t>(height_), static_cast<std::uint16_t>(left),
                      static_cast<std::uint16_t>(top), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(bottom - top), static_cast<std::int16_t>(left),
                      static_cast<std::int16_t>(top), format_.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0,
                      segment_, 0);
    return;
  }
  // Whole lines, as many a request as the server takes (its length is
  // counted in 4-byte units, and the request's head needs room too).
  const std::size_t limit = std::size_t{xcb_get_maximum_request_length(x_.get())} * 4 - 64;
  const int lines_a_request =
      std::max(1, static_cast<int>(limit / static_cast<std::size_t>(pitch_)));
  for (int y = top; y < bottom; y += lines_a_request) {
    const int lines = std::min(lines_a_request, bottom - y);
    // The data is read as unbroken lines of the given width, so left and width are not used here
    // and each line goes out from column 0.
    xcb_put_image(x_.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(lines), 0,
                  static_cast<std::int16_t>(y), 0, format_.depth,
                  static_cast<std::uint32_t>(pitch_ * lines),
                  plain_.data() + static_cast<std::size_t>(pitch_) * y);
  }
}

}  // namespace screen::native::x11
