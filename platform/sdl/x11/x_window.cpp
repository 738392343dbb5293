// The X window's real size and WM_NAME through the Xlib SDL loaded.
#include "sdl/x11/x_window.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstring>

namespace screen::sdl::x11 {
namespace {

// Reads the bound window's real size from the X server and sets its WM_NAME, through functions
// looked up by name in the Xlib already loaded. bind() comes first; for a window that is not X11
// it leaves display_ null, and the other methods then give up early. configured_size() and
// resized() share the last size seen, so a size already read is not reported as a change.
struct Functions {
  int (*get_geometry)(Display*, Window, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                      unsigned*) = nullptr;
  int (*utf8_text_list_to_text_property)(Display*, char**, int, XICCEncodingStyle,
                                         XTextProperty*) = nullptr;
  void (*set_wm_name)(Display*, Window, XTextProperty*) = nullptr;
  int (*free)(void*) = nullptr;
};

template <typename F>
void find(void* library, const char* name, F& function) {
  void* symbol = dlsym(library, name);
  // Copying the bytes avoids casting an object pointer to a function pointer; a missing symbol
  // leaves the null that callers test for.
  if (symbol != nullptr) std::memcpy(&function, &symbol, sizeof function);
}

const Functions& functions() {
  static const Functions found = [] {
    Functions f;
    // RTLD_NOLOAD finds Xlib only if it is already loaded, and the result is kept for good: a
    // first call before that would leave every entry null.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return f;
    find(library, "XGetGeometry", f.get_geometry);
    find(library, "Xutf8TextListToTextProperty", f.utf8_text_list_to_text_property);
    find(library, "XSetWMName", f.set_wm_name);
    find(library, "XFree", f.free);
    dlclose(library);  // whoever loaded Xlib keeps it
    return f;
  }();
  return found;
}

}  // namespace

void XWindow::bind(SDL_Window* window) {
  display_ = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display_ = info.info.x11.display;
  window_ = info.info.x11.window;
  // No X window is 0 wide, so the first ConfigureNotify counts as a resize unless
  // configured_size() ran before it.
  width_ = height_ = 0;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool XWindow::configured_size(int& width, int& height) {
  const Functions& f = functions();
  if (display_ == nullptr || f.get_geometry == nullptr) return false;
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned w = 0;
  unsigned h = 0;
  unsigned border = 0;
  unsigned depth = 0;
  if (f.get_geometry(static_cast<Display*>(display_), window_, &root, &x, &y, &w, &h, &border,
                     &depth) == 0) {
    return false;
  }
  width = width_ = static_cast<int>(w);
  height = height_ = static_cast<int>(h);
  return true;
}

void XWindow::set_wm_name(const std::string& utf8) const {
  const Functions& f = functions();
  if (display_ == nullptr || f.utf8_text_list_to_text_property == nullptr ||
      f.set_wm_name == nullptr || f.free == nullptr) {
    return;
  }
  auto* display = static_cast<Display*>(display_);
  std::string text = utf8;
  char* list[] = {text.data()};
  XTextProperty property{};
  // Latin-1 (STRING) where the text fits it, compound text where it does not.
  if (f.utf8_text_list_to_text_property(display, list, 1, XStdICCTextStyle, &property) < 0) {
    return;
  }
  f.set_wm_name(display, window_, &property);
  if (property.value != nullptr) f.free(property.value);
}

bool XWindow::resized(const SDL_Event& event) {
  if (display_ == nullptr || event.type != SDL_SYSWMEVENT) return false;
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = message->msg.x11.event;
  if (x.type != ConfigureNotify || x.xconfigure.window != window_) return false;
  // Moves send ConfigureNotify too: a 640 x 480 window dragged elsewhere stops here.
  if (x.xconfigure.width == width_ && x.xconfigure.height == height_) return false;
  width_ = x.xconfigure.width;
  height_ = x.xconfigure.height;
  return true;
}

}  // namespace screen::sdl::x11
