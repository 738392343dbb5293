// The plain xdg-shell toplevel, with the compositor's own decorations.
#include <wayland-client.h>

#include <cstdint>

#include "linux/wayland/globals.h"
#include "linux/wayland/toplevel.h"
#include "platform/screen.h"
#include "xdg-decoration-unstable-v1.h"
#include "xdg-shell.h"

namespace screen::native::wayland {
namespace {

class XdgToplevel final : public Toplevel {
 public:
  XdgToplevel(const Globals& globals, wl_surface* surface, const Names& names,
              Toplevel::Window& window)
      : surface_(surface), window_(window) {
    xdg_surface_ = xdg_wm_base_get_xdg_surface(globals.wm_base, surface);
    xdg_surface_add_listener(xdg_surface_, &SURFACE, this);
    toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
    xdg_toplevel_add_listener(toplevel_, &TOPLEVEL, this);
    xdg_toplevel_set_title(toplevel_, names.title.c_str());
    if (!names.app_id.empty()) xdg_toplevel_set_app_id(toplevel_, names.app_id.c_str());
    // A fixed size: the compositor offers no resizing, and its maximise
    // (where it still offers one) is taken for full screen.
    xdg_toplevel_set_min_size(toplevel_, WIDTH, HEIGHT);
    xdg_toplevel_set_max_size(toplevel_, WIDTH, HEIGHT);
    if (globals.decorations) {
      decoration_ =
          zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorations, toplevel_);
      zxdg_toplevel_decoration_v1_set_mode(decoration_,
                                           ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
  }

  ~XdgToplevel() override {
    if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
    xdg_toplevel_destroy(toplevel_);
    xdg_surface_destroy(xdg_surface_);
  }

  XdgToplevel(const XdgToplevel&) = delete;
  XdgToplevel& operator=(const XdgToplevel&) = delete;

  void map() override { wl_surface_commit(surface_); }  // no buffer: asks for a configure

  void set_full_screen(bool on) override {
    if (on) {
      xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    } else {
      xdg_toplevel_unset_fullscreen(toplevel_);
    }
  }

  void unset_maximised() override { xdg_toplevel_unset_maximized(toplevel_); }

 private:
  static void on_toplevel_configure(void* data, xdg_toplevel*, std::int32_t width,
                                    std::int32_t height, wl_array* states) {
    auto* self = static_cast<XdgToplevel*>(data);
    State state;
    state.width = width;
    state.height = height;
    const auto* begin = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
      if (begin[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) state.full_screen = true;
      if (begin[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) state.maximised = true;
    }
    self->pending_ = state;
  }

  static void on_close(void* data, xdg_toplevel*) {
    static_cast<XdgToplevel*>(data)->window_.close_asked();
  }

  // The end of one configure sequence: the toplevel's state came before it.
  static void on_surface_configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* self = static_cast<XdgToplevel*>(data);
    self->window_.configured(self->pending_);
    xdg_surface_ack_configure(surface, serial);
    self->window_.settled();
  }

  static constexpr xdg_toplevel_listener TOPLEVEL = {&on_toplevel_configure, &on_close, nullptr,
                                                     nullptr};  // versions 4 and 5
  static constexpr xdg_surface_listener SURFACE = {&on_surface_configure};

  wl_surface* surface_;
  Toplevel::Window& window_;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  State pending_;
};

}  // namespace

std::unique_ptr<Toplevel> make_xdg_toplevel(const Globals& globals, wl_surface* surface,
                                            const Names& names, Toplevel::Window& window) {
  return std::make_unique<XdgToplevel>(globals, surface, names, window);
}

}  // namespace screen::native::wayland
