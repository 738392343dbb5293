// Replaces Xlib's fatal I/O error handler, found in the copy of Xlib that SDL
// loaded itself, so the backend needs no link to Xlib.
#include "platform/sdl/display_lost.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace screen::sdl {
namespace {

using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

int display_lost(void*) {
  static const char message[] = "the connection to the display was lost\n";
  // Only async-signal-safe calls: the process may be in any state here.
  [[maybe_unused]] auto written = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(DISPLAY_LOST_STATUS);
}

}  // namespace

void end_process_when_display_lost() {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  void* symbol = dlsym(xlib, "XSetIOErrorHandler");
  if (symbol != nullptr) {
    SetIoErrorHandler set;
    std::memcpy(&set, &symbol, sizeof set);
    set(&display_lost);
  }
  dlclose(xlib);  // drops only the reference taken above; SDL keeps Xlib loaded
}

}  // namespace screen::sdl
