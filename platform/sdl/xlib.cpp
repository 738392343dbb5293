// Xlib entry points by name from the library already in the process.
#include "platform/sdl/xlib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace screen::sdl::xlib {
namespace {

using IoErrorHandler = int (*)(void* display);
constexpr int QUEUED_ALREADY = 0;  // XEventsQueued's mode that does no I/O

struct Functions {
  IoErrorHandler (*set_io_error_handler)(IoErrorHandler) = nullptr;
  int (*connection_number)(void*) = nullptr;
  int (*events_queued)(void*, int) = nullptr;
};

template <typename F>
void find(void* library, const char* name, F& function) {
  void* symbol = dlsym(library, name);
  if (symbol != nullptr) std::memcpy(&function, &symbol, sizeof function);
}

const Functions& functions() {
  static const Functions found = [] {
    Functions f;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return f;
    find(library, "XSetIOErrorHandler", f.set_io_error_handler);
    find(library, "XConnectionNumber", f.connection_number);
    find(library, "XEventsQueued", f.events_queued);
    // Drops only the reference taken here: whoever loaded Xlib keeps it.
    dlclose(library);
    return f;
  }();
  return found;
}

int display_lost(void*) {
  static const char message[] = "the connection to the display was lost\n";
  // Only async-signal-safe calls: the process may be in any state here.
  [[maybe_unused]] auto written = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(DISPLAY_LOST_STATUS);
}

}  // namespace

void end_process_when_display_lost() {
  if (functions().set_io_error_handler) functions().set_io_error_handler(&display_lost);
}

bool loaded() { return functions().connection_number && functions().events_queued; }

int connection_fd(void* display) { return functions().connection_number(display); }

int events_already_queued(void* display) {
  return functions().events_queued(display, QUEUED_ALREADY);
}

}  // namespace screen::sdl::xlib
