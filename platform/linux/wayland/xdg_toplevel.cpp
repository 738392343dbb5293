// The xdg-shell toplevel: the compositor's decorations where it agrees to
// draw them (xdg-decoration), else our own title bar, drawn by the display
// at the top of the window's surface.
#include "linux/wayland/xdg_toplevel.h"

#include <wayland-client.h>

#include <cstdint>
#include <utility>

#include "linux/wayland/globals.h"
#include "linux/wayland/title_bar.h"
#include "platform/screen.h"
#include "xdg-decoration-unstable-v1.h"
#include "xdg-shell.h"

namespace screen::native::wayland {

XdgToplevel::XdgToplevel(const Globals& globals, wl_surface* surface, const Names& names,
                         Events events)
    : seat_(globals.seat),
      surface_(surface),
      events_(std::move(events)),
      width_(WIDTH),
      height_(HEIGHT) {
  xdg_surface_ = xdg_wm_base_get_xdg_surface(globals.wm_base, surface);
  xdg_surface_add_listener(xdg_surface_, &SURFACE, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  xdg_toplevel_add_listener(toplevel_, &TOPLEVEL, this);
  xdg_toplevel_set_title(toplevel_, names.title.c_str());
  if (!names.app_id.empty()) xdg_toplevel_set_app_id(toplevel_, names.app_id.c_str());
  if (globals.decorations) {
    decoration_ =
        zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorations, toplevel_);
    zxdg_toplevel_decoration_v1_add_listener(decoration_, &DECORATION, this);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  own_bar_ = decoration_ == nullptr;
  fix_size();
}

XdgToplevel::~XdgToplevel() {
  if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
  xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdg_surface_);
}

void XdgToplevel::map() { wl_surface_commit(surface_); }  // no buffer: asks for a configure

void XdgToplevel::set_full_screen(bool on) {
  if (on) {
    // A compositor may hold a full-screen window to its size limits (mutter
    // gives it the full-screen state at 640 x 480): the limits go first,
    // committed before the request. They come back with the first configure
    // out of it.
    if (!limits_lifted_) {
      xdg_toplevel_set_min_size(toplevel_, 0, 0);
      xdg_toplevel_set_max_size(toplevel_, 0, 0);
      wl_surface_commit(surface_);
      limits_lifted_ = true;
    }
    xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  } else {
    xdg_toplevel_unset_fullscreen(toplevel_);
  }
}

void XdgToplevel::set_size(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  fix_size();
}

void XdgToplevel::unset_maximised() { xdg_toplevel_unset_maximized(toplevel_); }
void XdgToplevel::move(std::uint32_t serial) { xdg_toplevel_move(toplevel_, seat_, serial); }
void XdgToplevel::window_menu(std::uint32_t serial, int x, int y) {
  xdg_toplevel_show_window_menu(toplevel_, seat_, serial, x, y);
}
void XdgToplevel::minimise() { xdg_toplevel_set_minimized(toplevel_); }
// What a fixed-size window's maximise means (full screen), asked the way the
// compositor's own maximise would ask it.
void XdgToplevel::maximise() { xdg_toplevel_set_maximized(toplevel_); }

// A fixed size: the compositor offers no resizing, and its maximise (where it
// still offers one) is taken for full screen. Our bar is part of the window.
void XdgToplevel::fix_size() {
  limits_lifted_ = false;
  full_screen_seen_ = false;
  const int height = height_ + (own_bar_ ? TitleBar::BAR_HEIGHT : 0);
  xdg_toplevel_set_min_size(toplevel_, width_, height);
  xdg_toplevel_set_max_size(toplevel_, width_, height);
}

void XdgToplevel::on_toplevel_configure(void* data, xdg_toplevel*, std::int32_t width,
                                        std::int32_t height, wl_array* states) {
  auto* self = static_cast<XdgToplevel*>(data);
  State state;
  const auto* begin = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
    if (begin[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) state.full_screen = true;
    if (begin[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) state.maximised = true;
    if (begin[i] == XDG_TOPLEVEL_STATE_ACTIVATED) state.active = true;
    if (begin[i] == XDG_TOPLEVEL_STATE_TILED_LEFT || begin[i] == XDG_TOPLEVEL_STATE_TILED_RIGHT ||
        begin[i] == XDG_TOPLEVEL_STATE_TILED_TOP || begin[i] == XDG_TOPLEVEL_STATE_TILED_BOTTOM) {
      state.tiled = true;
    }
  }
  state.width = width;
  state.height = height;
  state.bounds = self->bounds_;
  self->pending_ = state;
}

void XdgToplevel::on_close(void* data, xdg_toplevel*) {
  static_cast<XdgToplevel*>(data)->events_.close_asked();
}

// The end of one configure sequence: the toplevel's state (and the
// decoration's mode) came before it.
void XdgToplevel::on_surface_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* self = static_cast<XdgToplevel*>(data);
  // The limits back once full screen came and went (not at a configure sent
  // before the compositor took the request).
  if (self->pending_.full_screen) self->full_screen_seen_ = self->limits_lifted_;
  if (self->full_screen_seen_ && !self->pending_.full_screen) self->fix_size();
  self->pending_.own_bar = self->own_bar_;
  xdg_surface_ack_configure(surface, serial);
  self->events_.configured(self->pending_);
}

// The compositor's answer to the server-side mode we asked for.
void XdgToplevel::on_decoration_configure(void* data, zxdg_toplevel_decoration_v1*,
                                          std::uint32_t mode) {
  auto* self = static_cast<XdgToplevel*>(data);
  const bool own = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
  if (own == self->own_bar_) return;
  self->own_bar_ = own;
  self->fix_size();
}

// The room the compositor would give a window of ours (a monitor less its
// panels; 0 x 0: it will not say), sent before the configure it belongs to.
void XdgToplevel::on_bounds(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height) {
  auto* self = static_cast<XdgToplevel*>(data);
  const bool told = width > 0 && height > 0;
  self->bounds_ = {told ? width : 0, told ? height : 0};
}

void XdgToplevel::on_capabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener XdgToplevel::TOPLEVEL = {&on_toplevel_configure, &on_close, &on_bounds,
                                                     &on_capabilities};
const xdg_surface_listener XdgToplevel::SURFACE = {&on_surface_configure};
const zxdg_toplevel_decoration_v1_listener XdgToplevel::DECORATION = {&on_decoration_configure};

}  // namespace screen::native::wayland
