// Xlib plumbing for the measurements. X errors are counted, not fatal: a
// window that vanished mid-grab just makes grab() fail.
#include "x_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clock.h"

namespace xbench {
namespace {

// Protocol errors arrive asynchronously, so code that needs the count sets it to 0 first and reads
// it only after a call that waits for the server's answer.
int g_x_errors = 0;
XDisplay* g_current = nullptr;  // for releasing a held key on a signal

int on_x_error(Display*, XErrorEvent*) {
  ++g_x_errors;
  return 0;
}

// Xlib ends the program itself if this handler returns. _Exit skips the exit handlers, so none of
// them can touch the dead connection.
int on_io_error(Display*) {
  std::fprintf(stderr, "lost the connection to the X display\n");
  std::_Exit(3);
}

void on_signal(int sig) {
  if (g_current) g_current->release_held_key();
  // With the default action restored, the raised signal ends the process, so its parent sees a
  // death by that signal and not a normal exit.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

long window_pid(Display* d, Window w) {
  static Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                         &data) == Success &&
      data) {
    // Xlib hands format 32 items over as C longs, 8 bytes each on 64-bit Linux, hence the unsigned
    // long read. A window without the property gives 0.
    if (type == XA_CARDINAL && format == 32 && n == 1)
      pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  return pid;
}

void search(Display* d, Window parent, pid_t pid, WindowInfo& best, int depth) {
  Window root, up, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, parent, &root, &up, &kids, &n)) return;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    g_x_errors = 0;
    // A window can vanish after XQueryTree listed it. One that is not viewable is skipped along
    // with its whole subtree.
    if (!XGetWindowAttributes(d, kids[i], &a) || g_x_errors || a.map_state != IsViewable) continue;
    // A match is not searched further, while a small or foreign window is, down to four levels
    // below the root. Of equally large matches the first one found stays.
    if (a.width >= 64 && a.height >= 64 && window_pid(d, kids[i]) == pid) {
      if (a.width * a.height > best.width * best.height)
        best = WindowInfo{kids[i], a.width, a.height};
    } else if (depth < 3) {
      search(d, kids[i], pid, best, depth + 1);  // a window manager may have reparented it
    }
  }
  if (kids) XFree(kids);
}

// What shmat returns when it fails, by its manual.
char* shm_failed() {
  return reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr): that value
}

}  // namespace

XDisplay::XDisplay(const std::string& name) {
  dpy_ = XOpenDisplay(name.c_str());
  if (!dpy_) {
    std::fprintf(stderr, "cannot open X display '%s'\n", name.c_str());
    std::exit(3);
  }
  XSetErrorHandler(on_x_error);
  XSetIOErrorHandler(on_io_error);
  int ev, er, maj, min;
  if (!XTestQueryExtension(dpy_, &ev, &er, &maj, &min)) {
    std::fprintf(stderr, "the display has no XTEST extension\n");
    std::exit(3);
  }
  g_current = this;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  std::signal(SIGHUP, on_signal);
}

XDisplay::~XDisplay() {
  release_held_key();
  g_current = nullptr;
  XCloseDisplay(dpy_);
}

// On false, `out` keeps its old value.
bool XDisplay::find_window(pid_t pid, WindowInfo& out) {
  WindowInfo best;
  search(dpy_, DefaultRootWindow(dpy_), pid, best, 0);
  if (!best.id) return false;
  out = best;
  return true;
}

void XDisplay::focus(const WindowInfo& w) {
  XRaiseWindow(dpy_, w.id);
  XWarpPointer(dpy_, None, w.id, 0, 0, 0, 0, w.width / 2, w.height / 2);
  XSetInputFocus(dpy_, w.id, RevertToPointerRoot, CurrentTime);
  XSync(dpy_, False);
  // XSync proves only that the server has handled the requests; the clients still need time to
  // react to them.
  sleep_ms(50);
}

void XDisplay::key(unsigned long keysym, bool down) {
  KeyCode kc = XKeysymToKeycode(dpy_, keysym);
  if (!kc) return;
  XTestFakeKeyEvent(dpy_, kc, down ? True : False, CurrentTime);
  XFlush(dpy_);
  // One keycode is remembered, so a key must be released before the next is pressed. A keysym
  // without a keycode returned above and left this unchanged.
  held_keycode_ = down ? kc : 0;
}

void XDisplay::release_held_key() {
  if (!held_keycode_) return;
  XTestFakeKeyEvent(dpy_, held_keycode_, False, CurrentTime);
  // Waits until the server has handled the release, since the process may end or the connection
  // close right afterwards.
  XSync(dpy_, False);
  held_keycode_ = 0;
}

// Tries shared memory first and falls back to XGetImage. Every early return before an image exists
// leaves img_ null, which ok() reports as false.
Grabber::Grabber(Display* dpy, Window win, int x, int y, int w, int h)
    : dpy_(dpy), win_(win), x_(x), y_(y), w_(w), h_(h) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, win, &a)) return;  // the window is gone
  if (a.depth != 24) {
    std::fprintf(stderr, "the window is not 24-bit TrueColor\n");
    return;
  }
  int maj, min;
  Bool pixmaps;
  if (XShmQueryVersion(dpy, &maj, &min, &pixmaps)) {
    img_ = XShmCreateImage(dpy, a.visual, 24, ZPixmap, nullptr, &shm_, static_cast<unsigned>(w),
                           static_cast<unsigned>(h));
    if (img_) {
      // A 640 x 480 window at 32 bits a pixel has 2560 bytes a line, so the segment takes 1228800
      // bytes.
      shm_.shmid = shmget(
          IPC_PRIVATE, static_cast<std::size_t>(img_->bytes_per_line) * static_cast<std::size_t>(h),
          IPC_CREAT | 0600);
      shm_.shmaddr = img_->data =
          shm_.shmid >= 0 ? static_cast<char*>(shmat(shm_.shmid, nullptr, 0)) : shm_failed();
      shm_.readOnly = False;
      g_x_errors = 0;
      if (shm_.shmaddr != shm_failed() && XShmAttach(dpy, &shm_)) {
        // XShmAttach returns before the server has answered. Only after this round trip is a
        // refusal counted, and only then may the segment be marked for removal.
        XSync(dpy, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
        if (!g_x_errors) {
          use_shm_ = true;
          return;
        }
      }
      if (shm_.shmaddr != shm_failed()) shmdt(shm_.shmaddr);
      if (shm_.shmid >= 0) shmctl(shm_.shmid, IPC_RMID, nullptr);
      // The pointer refers to the segment detached above, so the image must not keep it.
      img_->data = nullptr;
      XDestroyImage(img_);
      img_ = nullptr;
    }
  }
  img_ = XGetImage(dpy, win, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                   ZPixmap);
}

Grabber::~Grabber() {
  if (!img_) return;
  if (use_shm_) {
    XShmDetach(dpy_, &shm_);
    XSync(dpy_, False);
    XDestroyImage(img_);
    shmdt(shm_.shmaddr);
  } else {
    XDestroyImage(img_);
  }
}

// With shared memory the same buffer is overwritten; otherwise the image is replaced, and pointers
// from an earlier data() call become invalid.
bool Grabber::grab() {
  g_x_errors = 0;
  if (use_shm_) return XShmGetImage(dpy_, win_, img_, x_, y_, AllPlanes) && !g_x_errors;
  XImage* fresh = XGetImage(dpy_, win_, x_, y_, static_cast<unsigned>(w_),
                            static_cast<unsigned>(h_), AllPlanes, ZPixmap);
  if (!fresh || g_x_errors) {
    if (fresh) XDestroyImage(fresh);
    return false;
  }
  // The old image goes only once a new one has arrived, so a failed grab on this path keeps the
  // last picture readable.
  if (img_) XDestroyImage(img_);
  img_ = fresh;
  return true;
}

}  // namespace xbench
