// The X display probed through XCB, and Xlib loaded with quiet handlers.
#include "sdl/linux/x11/display_probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "posix/symbol.h"
#include "sdl/linux/x11/xlib.h"

namespace screen::sdl::x11 {
namespace {

// The leading fields of XCB's query-extension reply.
struct ExtensionReply {
  unsigned char response_type;
  unsigned char pad0;
  unsigned short sequence;
  unsigned int length;
  unsigned char present;
};

int on_missing_extension(void*, const char*, const char*) { return 0; }

}  // namespace

DisplayProbe::DisplayProbe() {
  // A library loaded for the probe alone: Xlib loads it again for itself.
  library_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  void* (*connect)(const char*, int*) = nullptr;
  int (*has_error)(void*) = nullptr;
  unsigned int (*query_extension)(void*, unsigned short, const char*) = nullptr;
  ExtensionReply* (*query_extension_reply)(void*, unsigned int, void**) = nullptr;
  if (!posix::find_symbol(library_, "xcb_connect", connect) ||
      !posix::find_symbol(library_, "xcb_connection_has_error", has_error) ||
      !posix::find_symbol(library_, "xcb_disconnect", disconnect_) ||
      !posix::find_symbol(library_, "xcb_query_extension", query_extension) ||
      !posix::find_symbol(library_, "xcb_query_extension_reply", query_extension_reply)) {
    disconnect_ = nullptr;
    return;
  }
  // XCB writes a refusing server's reason straight to stderr: the probe's
  // connection runs with stderr on /dev/null (nothing else writes there
  // meanwhile: the game thread waits for the screen to open).
  const int saved_stderr = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_stderr >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  connection_ = connect(nullptr, &screen_);
  if (saved_stderr >= 0 && null >= 0) dup2(saved_stderr, STDERR_FILENO);
  if (null >= 0) close(null);
  if (saved_stderr >= 0) close(saved_stderr);
  accepts_ = has_error(connection_) == 0;
  randr_ = false;
  if (accepts_) {
    constexpr char RANDR[] = "RANDR";
    ExtensionReply* reply = query_extension_reply(
        connection_, query_extension(connection_, sizeof RANDR - 1, RANDR), nullptr);
    randr_ = reply != nullptr && reply->present != 0;
    std::free(reply);
  }
}

DisplayProbe::~DisplayProbe() {
  if (disconnect_ != nullptr) disconnect_(connection_);  // also frees one that failed
  if (library_ != nullptr) dlclose(library_);
}

bool preload_xlib(int (*display_lost)(void*)) {
  // Kept loaded for the life of the process, as SDL keeps its own reference.
  // Loaded ahead of the first xlib call, which finds its entry points then.
  if (dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL) == nullptr) return false;
  void* xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_GLOBAL);
  using ExtensionHandler = int (*)(void*, const char*, const char*);
  ExtensionHandler (*set_extension_error_handler)(ExtensionHandler) = nullptr;
  if (!xlib::set_io_error_handler(display_lost)) return false;
  if (posix::find_symbol(xext, "XSetExtensionErrorHandler", set_extension_error_handler)) {
    set_extension_error_handler(&on_missing_extension);
  }
  return true;
}

}  // namespace screen::sdl::x11
