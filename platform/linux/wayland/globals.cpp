// Binding the compositor's globals through its registry.
#include "linux/wayland/globals.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "fractional-scale-v1.h"
#include "idle-inhibit-unstable-v1.h"
#include "linux/wayland/roundtrip.h"
#include "viewporter.h"
#include "xdg-decoration-unstable-v1.h"
#include "xdg-shell.h"

namespace screen::native::wayland {
namespace {

// The versions we are written for: damage_buffer needs wl_compositor 4,
// wl_output's scale event version 2.
constexpr std::uint32_t COMPOSITOR_VERSION = 4;
constexpr std::uint32_t OUTPUT_VERSION = 2;
constexpr std::uint32_t SEAT_VERSION = 5;  // repeat_info (4), wl_pointer.frame (5)
// The tiled_* states (2): a compositor that tiles tells a client of version
// 1 it is maximised instead, which the window cannot tell from the player's
// own maximise. The toplevel's configure_bounds (4): the room a window has.
constexpr std::uint32_t WM_BASE_VERSION = 4;

// Binds at the lower of the two versions: a seat offered at 7 is bound at 5, one offered at 3
// stays at 3. Asking for more than is offered is a protocol error, and a newer version could send
// events our listener tables have no handler for. T must be the type that `interface` describes,
// since the cast checks nothing.
template <typename T>
T* bind_global(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
               std::uint32_t offered, std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void on_global(void* data, wl_registry*, std::uint32_t name, const char* interface,
               std::uint32_t version) {
  static_cast<Globals*>(data)->added(name, interface, version);
}

void on_global_remove(void* data, wl_registry*, std::uint32_t name) {
  static_cast<Globals*>(data)->removed(name);
}

const wl_registry_listener REGISTRY = {&on_global, &on_global_remove};

// Sent once per format, so the flag is only ever raised here; a later format must not clear it.
void on_format(void* data, wl_shm*, std::uint32_t format) {
  if (format == WL_SHM_FORMAT_XRGB8888) static_cast<Globals*>(data)->xrgb8888 = true;
}

const wl_shm_listener SHM = {&on_format};

// Each event carries the full set, so the old value is replaced, not merged. It is stored before
// the callback runs, so that seat_changed already finds the new one.
void on_capabilities(void* data, wl_seat*, std::uint32_t capabilities) {
  auto* self = static_cast<Globals*>(data);
  self->seat_capabilities = capabilities;
  if (self->seat_changed) self->seat_changed();
}
void on_seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener SEAT = {&on_capabilities, &on_seat_name};

// The pong must return the ping's own serial; a client that does not answer may be treated as
// hung.
void on_ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

const xdg_wm_base_listener WM_BASE = {&on_ping};

void on_output_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t, const char*, const char*, std::int32_t) {}
void on_output_mode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
                    std::int32_t height, std::int32_t) {
  // An output may list several modes, and only the current one gives its size.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  for (Output& o : static_cast<Globals*>(data)->outputs) {
    if (o.output == output) {
      o.width = std::max(0, width);
      o.height = std::max(0, height);
    }
  }
}
void on_output_done(void*, wl_output*) {}

// Kept at 1 or more, so that 0 from scale_of() can only mean an unknown output.
void on_output_scale(void* data, wl_output* output, std::int32_t factor) {
  for (Output& o : static_cast<Globals*>(data)->outputs) {
    if (o.output == output) o.scale = std::max(1, factor);
  }
}

// The empty slots hold only while OUTPUT_VERSION stays below 4: libwayland aborts the process on
// an event whose handler is null.
const wl_output_listener OUTPUT = {
    &on_output_geometry, &on_output_mode, &on_output_done,
    &on_output_scale,    nullptr,         nullptr};  // name, description: version 4

bool named(const char* interface, const wl_interface& wanted) {
  return std::strcmp(interface, wanted.name) == 0;
}

}  // namespace

bool Globals::bind(wl_display* display, std::chrono::steady_clock::time_point deadline) {
  // Stored before any event is dispatched, because added() binds through this member and not
  // through the registry its handler is given.
  registry = wl_display_get_registry(display);
  if (registry == nullptr) return false;
  wl_registry_add_listener(registry, &REGISTRY, this);
  // The first round trip runs added(), whose bind requests go out behind that sync; the replies to
  // them are only sure to be in after the second. True says the compositor answered, not that it
  // has what we need: complete() tells that.
  return roundtrip(display, deadline) && roundtrip(display, deadline);
}

// An interface that matches no branch is ignored, and so is one too old for its branch: a
// wl_compositor of version 3 leaves `compositor` null, and complete() then returns false.
void Globals::added(std::uint32_t name, const char* interface, std::uint32_t version) {
  if (named(interface, wl_compositor_interface) && version >= COMPOSITOR_VERSION) {
    compositor = bind_global<wl_compositor>(registry, name, &wl_compositor_interface, version,
                                            COMPOSITOR_VERSION);
  } else if (named(interface, wl_shm_interface)) {
    shm = bind_global<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    wl_shm_add_listener(shm, &SHM, this);
  } else if (named(interface, wl_seat_interface) && seat == nullptr) {
    // One seat: the game has one player.
    seat = bind_global<wl_seat>(registry, name, &wl_seat_interface, version, SEAT_VERSION);
    wl_seat_add_listener(seat, &SEAT, this);
  } else if (named(interface, xdg_wm_base_interface)) {
    wm_base =
        bind_global<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, WM_BASE_VERSION);
    xdg_wm_base_add_listener(wm_base, &WM_BASE, this);
  } else if (named(interface, zxdg_decoration_manager_v1_interface)) {
    decorations = bind_global<zxdg_decoration_manager_v1>(
        registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (named(interface, wp_viewporter_interface)) {
    viewporter = bind_global<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (named(interface, wp_fractional_scale_manager_v1_interface)) {
    fractional_scale = bind_global<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (named(interface, zwp_idle_inhibit_manager_v1_interface)) {
    idle_inhibit = bind_global<zwp_idle_inhibit_manager_v1>(
        registry, name, &zwp_idle_inhibit_manager_v1_interface, version, 1);
  } else if (named(interface, wl_output_interface) && version >= OUTPUT_VERSION) {
    auto* output =
        bind_global<wl_output>(registry, name, &wl_output_interface, version, OUTPUT_VERSION);
    outputs.push_back(Output{output, name, 1});
    // The listener gets the Globals and not the Output, as the vector may move its entries when it
    // grows; the handlers find theirs again by its wl_output.
    wl_output_add_listener(output, &OUTPUT, this);
  }
}

void Globals::removed(std::uint32_t name) {
  // Only outputs come and go on a running desktop; a lost seat or shell is
  // the connection's end, which the display hears of otherwise.
  for (auto o = outputs.begin(); o != outputs.end(); ++o) {
    // `name` is the registry's number for the global, the only thing the removal event tells. One
    // that belongs to no output changes nothing.
    if (o->name == name) {
      wl_output_destroy(o->output);
      outputs.erase(o);
      return;
    }
  }
}

// xrgb8888 is set by an event of the bound shm, so this is meaningful only after bind() has
// returned true. Outputs and the optional globals do not count.
bool Globals::complete() const { return compositor && shm && seat && wm_base && xrgb8888; }

int Globals::scale_of(const wl_output* output) const {
  const Output* o = find(output);
  return o ? o->scale : 0;
}

// The result points into `outputs`: do not keep it across a dispatch, which may add or remove an
// output.
const Output* Globals::find(const wl_output* output) const {
  for (const Output& o : outputs) {
    if (o.output == output) return &o;
  }
  return nullptr;
}

// Starts at 1, the answer when no output is known; outputs of scale 1 and 2 give 2.
int Globals::largest_scale() const {
  int scale = 1;
  for (const Output& o : outputs) scale = std::max(scale, o.scale);
  return scale;
}

// Must run while the display is still connected, and after the xdg surfaces made from wm_base are
// gone, since destroying it before them is a protocol error. The null checks cover a bind() that
// failed early and globals that were not offered.
Globals::~Globals() {
  for (const Output& o : outputs) wl_output_destroy(o.output);
  if (idle_inhibit) zwp_idle_inhibit_manager_v1_destroy(idle_inhibit);
  if (fractional_scale) wp_fractional_scale_manager_v1_destroy(fractional_scale);
  if (viewporter) wp_viewporter_destroy(viewporter);
  if (decorations) zxdg_decoration_manager_v1_destroy(decorations);
  if (wm_base) xdg_wm_base_destroy(wm_base);
  if (seat) wl_seat_destroy(seat);
  if (shm) wl_shm_destroy(shm);
  if (compositor) wl_compositor_destroy(compositor);
  if (registry) wl_registry_destroy(registry);
}

}  // namespace screen::native::wayland
