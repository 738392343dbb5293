// Xlib entry points by name from the library already in the process.
#include "sdl/linux/x11/xlib.h"

#include <X11/Xutil.h>
#include <dlfcn.h>

#include "desktop/frame.h"
#include "desktop/system.h"
#include "posix/symbol.h"

namespace screen::sdl::xlib {
namespace {

using IoErrorHandler = int (*)(void* display);
constexpr int QUEUED_ALREADY = 0;  // XEventsQueued's mode that does no I/O

// The pointers are null while Xlib is not in the process, so each wrapper tests the ones it calls
// before using them.
struct Functions {
  IoErrorHandler (*set_io_error_handler)(IoErrorHandler) = nullptr;
  int (*connection_number)(void*) = nullptr;
  int (*events_queued)(void*, int) = nullptr;
  unsigned long (*intern_atom)(void*, const char*, int) = nullptr;
  int (*get_window_property)(void*, unsigned long, unsigned long, long, long, int, unsigned long,
                             unsigned long*, int*, unsigned long*, unsigned long*,
                             unsigned char**) = nullptr;
  int (*get_geometry)(void*, unsigned long, unsigned long*, int*, int*, unsigned*, unsigned*,
                      unsigned*, unsigned*) = nullptr;
  int (*utf8_text_list_to_text_property)(void*, char**, int, XICCEncodingStyle,
                                         XTextProperty*) = nullptr;
  void (*set_wm_name)(void*, unsigned long, XTextProperty*) = nullptr;
  int (*free)(void*) = nullptr;
};

const Functions& functions() {
  // The lookup runs once, even with several threads calling, and its result is kept whatever it
  // was: a first call made before Xlib is loaded would leave every wrapper off for the rest of the
  // process.
  static const Functions found = [] {
    Functions f;
    // RTLD_NOLOAD gives a handle only when the library is already in the process; it never loads
    // it.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return f;
    posix::find_symbol(library, "XSetIOErrorHandler", f.set_io_error_handler);
    posix::find_symbol(library, "XConnectionNumber", f.connection_number);
    posix::find_symbol(library, "XEventsQueued", f.events_queued);
    posix::find_symbol(library, "XInternAtom", f.intern_atom);
    posix::find_symbol(library, "XGetWindowProperty", f.get_window_property);
    posix::find_symbol(library, "XGetGeometry", f.get_geometry);
    posix::find_symbol(library, "Xutf8TextListToTextProperty", f.utf8_text_list_to_text_property);
    posix::find_symbol(library, "XSetWMName", f.set_wm_name);
    posix::find_symbol(library, "XFree", f.free);
    // Drops only the reference taken here: whoever loaded Xlib keeps it.
    dlclose(library);
    return f;
  }();
  return found;
}

int display_lost(void*) { desktop::display_lost(); }

}  // namespace

bool set_io_error_handler(IoErrorHandler handler) {
  if (!functions().set_io_error_handler) return false;
  functions().set_io_error_handler(handler);
  return true;
}

void end_process_when_display_lost() { set_io_error_handler(&display_lost); }

// Tests just the two calls SocketWait depends on; the other wrappers check their own and fail one
// by one.
bool loaded() { return functions().connection_number && functions().events_queued; }

int connection_fd(void* display) {
  const Functions& f = functions();
  return f.connection_number ? f.connection_number(display) : -1;
}

int events_already_queued(void* display) {
  const Functions& f = functions();
  return f.events_queued ? f.events_queued(display, QUEUED_ALREADY) : 0;
}

unsigned long atom(void* display, const char* name) {
  // The last argument, 0, has the server create the atom when the name is new, so an unknown name
  // still gives a nonzero atom.
  return functions().intern_atom ? functions().intern_atom(display, name, 0) : 0;
}

bool window_state_has(void* display, unsigned long window, unsigned long state) {
  const Functions& f = functions();
  // XFree is required up front because the property's data could not be released without it. A
  // `state` of 0 is what atom() answers without Xlib, and it names no state.
  if (!f.get_window_property || !f.free || state == 0) return false;
  constexpr unsigned long XA_ATOM = 4;
  // The length counts 32-bit units, so this reads up to 64 atoms from the start of the list; what
  // lies beyond is only counted, in `left`.
  constexpr long MOST_STATES = 64;
  unsigned long type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  const int failed =
      f.get_window_property(display, window, atom(display, "_NET_WM_STATE"), 0, MOST_STATES, 0,
                            XA_ATOM, &type, &format, &count, &left, &data);
  bool has = false;
  // A window without the property is no failure: the call succeeds with format 0, and the answer
  // stays false.
  if (failed == 0 && data != nullptr && format == 32) {
    // Format 32 properties come as an array of longs, whatever their size.
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; ++i) has = has || atoms[i] == state;
  }
  // Freed whatever the format, since Xlib can allocate a buffer even for an empty property.
  if (data != nullptr) f.free(data);
  return has;
}

bool window_size(void* display, unsigned long window, int& width, int& height) {
  const Functions& f = functions();
  if (!f.get_geometry) return false;
  unsigned long root = 0;
  int x = 0;
  int y = 0;
  unsigned w = 0;
  unsigned h = 0;
  unsigned border = 0;
  unsigned depth = 0;
  // Here 0 means failure, the reverse of XGetWindowProperty above. `width` and `height` are
  // written only on success, which XWindow::configured_size() relies on as it passes its stored
  // size in.
  if (f.get_geometry(display, window, &root, &x, &y, &w, &h, &border, &depth) == 0) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

void set_wm_name(void* display, unsigned long window, const std::string& utf8) {
  const Functions& f = functions();
  if (!f.utf8_text_list_to_text_property || !f.set_wm_name || !f.free) return;
  // Xlib takes the list as non-const char pointers, so it gets a copy of the text.
  std::string text = utf8;
  char* list[] = {text.data()};
  XTextProperty property{};
  // Only a negative result is a failure. A positive one counts characters that could not be
  // converted; the property is filled in all the same, so the name is still set.
  if (f.utf8_text_list_to_text_property(display, list, 1, XStdICCTextStyle, &property) < 0) return;
  f.set_wm_name(display, window, &property);
  // XSetWMName sends the text to the server and does not take over the buffer, so it is released
  // here.
  if (property.value != nullptr) f.free(property.value);
}

}  // namespace screen::sdl::xlib
