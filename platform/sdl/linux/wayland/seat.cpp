// The compositor's globals listed through libwayland-client, loaded only here.
#include "sdl/linux/wayland/seat.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>

#include "posix/symbol.h"

namespace screen::sdl {
namespace {

// libwayland-client's protocol entry points, by name (its header's inline
// helpers would link us to it).
struct Wayland {
  void* (*connect)(const char*) = nullptr;
  void (*disconnect)(void*) = nullptr;
  int (*roundtrip)(void*) = nullptr;
  void* (*marshal_constructor)(void*, std::uint32_t, const void*, ...) = nullptr;
  int (*add_listener)(void*, void (**)(), void*) = nullptr;
  void (*destroy)(void*) = nullptr;
  const void* registry_interface = nullptr;
};

constexpr std::uint32_t GET_REGISTRY = 1;  // wl_display's request number

struct RegistryListener {
  void (*global)(void* data, void* registry, std::uint32_t name, const char* interface,
                 std::uint32_t version);
  void (*global_remove)(void* data, void* registry, std::uint32_t name);
};

void on_global(void* data, void*, std::uint32_t, const char* interface, std::uint32_t) {
  if (std::strcmp(interface, "wl_seat") == 0) *static_cast<bool*>(data) = true;
}

void on_global_remove(void*, void*, std::uint32_t) {}

const RegistryListener LISTENER = {&on_global, &on_global_remove};

}  // namespace

bool wayland_has_seat() {
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  Wayland w;
  const bool found =
      posix::find_symbol(library, "wl_display_connect", w.connect) &&
      posix::find_symbol(library, "wl_display_disconnect", w.disconnect) &&
      posix::find_symbol(library, "wl_display_roundtrip", w.roundtrip) &&
      posix::find_symbol(library, "wl_proxy_marshal_constructor", w.marshal_constructor) &&
      posix::find_symbol(library, "wl_proxy_add_listener", w.add_listener) &&
      posix::find_symbol(library, "wl_proxy_destroy", w.destroy) &&
      (w.registry_interface = dlsym(library, "wl_registry_interface"));
  bool seat = false;
  void* display = found ? w.connect(nullptr) : nullptr;
  if (display != nullptr) {
    void* registry = w.marshal_constructor(display, GET_REGISTRY, w.registry_interface, nullptr);
    if (registry != nullptr) {
      // The listener table is read, never written, by libwayland.
      auto* table = reinterpret_cast<void (**)()>(const_cast<RegistryListener*>(&LISTENER));
      w.add_listener(registry, table, &seat);
      w.roundtrip(display);
      w.destroy(registry);
    }
    w.disconnect(display);
  }
  // SDL loads the library again for itself if it is to use it.
  dlclose(library);
  return seat;
}

}  // namespace screen::sdl
