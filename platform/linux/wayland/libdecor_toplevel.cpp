// The toplevel through libdecor, whose plugin draws the title bar and its
// buttons where the compositor draws none.
#include <libdecor.h>
#include <wayland-client.h>

#include <cstdlib>

#include "linux/wayland/toplevel.h"
#include "platform/screen.h"

namespace screen::native::wayland {
namespace {

class LibdecorToplevel final : public Toplevel {
 public:
  LibdecorToplevel(libdecor* context, wl_surface* surface, Toplevel::Window& window)
      : context_(context), surface_(surface), window_(window) {}

  ~LibdecorToplevel() override {
    if (frame_) libdecor_frame_unref(frame_);
    libdecor_unref(context_);
  }

  LibdecorToplevel(const LibdecorToplevel&) = delete;
  LibdecorToplevel& operator=(const LibdecorToplevel&) = delete;

  bool decorate(const Names& names) {
    frame_ = libdecor_decorate(context_, surface_, &FRAME, this);
    if (!frame_) return false;
    libdecor_frame_set_title(frame_, names.title.c_str());
    if (!names.app_id.empty()) libdecor_frame_set_app_id(frame_, names.app_id.c_str());
    libdecor_frame_set_min_content_size(frame_, WIDTH, HEIGHT);
    libdecor_frame_set_max_content_size(frame_, WIDTH, HEIGHT);
    return true;
  }

  void map() override { libdecor_frame_map(frame_); }

  void set_full_screen(bool on) override {
    if (on) {
      libdecor_frame_set_fullscreen(frame_, nullptr);
    } else {
      libdecor_frame_unset_fullscreen(frame_);
    }
  }

  void unset_maximised() override { libdecor_frame_unset_maximized(frame_); }

  bool failed() const override { return failed_; }

  // libdecor's error callback carries no user data: the flag is the
  // process's, which has one window.
  static void on_error(libdecor*, libdecor_error, const char*) { failed_ = true; }

  static libdecor_interface INTERFACE;

 private:
  static void on_configure(libdecor_frame* frame, libdecor_configuration* configuration,
                           void* data) {
    auto* self = static_cast<LibdecorToplevel*>(data);
    State state;
    libdecor_window_state window_state = LIBDECOR_WINDOW_STATE_NONE;
    if (libdecor_configuration_get_window_state(configuration, &window_state)) {
      state.full_screen = (window_state & LIBDECOR_WINDOW_STATE_FULLSCREEN) != 0;
      state.maximised = (window_state & LIBDECOR_WINDOW_STATE_MAXIMIZED) != 0;
    }
    int width = 0;
    int height = 0;
    if (libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
      state.width = width;
      state.height = height;
    }
    const Size size = self->window_.configured(state);
    libdecor_state* content = libdecor_state_new(size.width, size.height);
    libdecor_frame_commit(frame, content, configuration);
    libdecor_state_free(content);
    self->window_.settled();
  }

  static void on_close(libdecor_frame*, void* data) {
    static_cast<LibdecorToplevel*>(data)->window_.close_asked();
  }

  static void on_commit(libdecor_frame*, void* data) {
    wl_surface_commit(static_cast<LibdecorToplevel*>(data)->surface_);
  }

  static void on_dismiss_popup(libdecor_frame*, const char*, void*) {}

  static libdecor_frame_interface FRAME;

  libdecor* context_;
  wl_surface* surface_;
  Toplevel::Window& window_;
  libdecor_frame* frame_ = nullptr;
  static bool failed_;
};

// Filled in by name, every other slot (the reserved ones among them) left
// empty, as libdecor asks.
libdecor_interface LibdecorToplevel::INTERFACE = [] {
  libdecor_interface callbacks{};
  callbacks.error = &LibdecorToplevel::on_error;
  return callbacks;
}();
libdecor_frame_interface LibdecorToplevel::FRAME = [] {
  libdecor_frame_interface callbacks{};
  callbacks.configure = &LibdecorToplevel::on_configure;
  callbacks.close = &LibdecorToplevel::on_close;
  callbacks.commit = &LibdecorToplevel::on_commit;
  callbacks.dismiss_popup = &LibdecorToplevel::on_dismiss_popup;
  return callbacks;
}();
bool LibdecorToplevel::failed_ = false;

}  // namespace

std::unique_ptr<Toplevel> make_libdecor_toplevel(wl_display* display, wl_surface* surface,
                                                 const Names& names, Toplevel::Window& window) {
  // libdecor's cairo plugin asks the session bus for the desktop's settings.
  // Without a bus address libdbus would launch a bus of its own (through
  // dbus-launch, when DISPLAY is set), which outlives us and writes under
  // HOME; an address that names no bus keeps it from trying.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0') setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  libdecor* context = libdecor_new(display, &LibdecorToplevel::INTERFACE);
  if (!context) return nullptr;
  auto toplevel = std::make_unique<LibdecorToplevel>(context, surface, window);
  if (!toplevel->decorate(names)) return nullptr;
  return toplevel;
}

}  // namespace screen::native::wayland
