// The floor: the least a window can do to show the stand-in game through X.
// Raw Xlib + MIT-SHM, one thread that sleeps in poll() on the X connection
// until a key event or the next frame is due, and uploads only the rows that
// changed. Measured beside the game to tell what the X server and the probe
// cost on this machine from what our platform adds.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "clock.h"
#include "fake_game.h"

using xbench::FakeGame;

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  int screen = DefaultScreen(d);
  if (DefaultDepth(d, screen) != 24 || !XShmQueryExtension(d)) return 1;
  int x = (DisplayWidth(d, screen) - FakeGame::W) / 2,
      y = (DisplayHeight(d, screen) - FakeGame::H) / 2;
  Window w = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, FakeGame::W, FakeGame::H, 0, 0, 0);
  XStoreName(d, w, "floor_xlib");
  long pid = getpid();
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  XSelectInput(d, w, KeyPressMask | KeyReleaseMask | ExposureMask);
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(d, True, &detectable);  // a held key sends no fake releases

  XShmSegmentInfo shm{};
  XImage* img = XShmCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, nullptr, &shm,
                                FakeGame::W, FakeGame::H);
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(img->bytes_per_line) * FakeGame::H,
                     IPC_CREAT | 0600);
  shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  XShmAttach(d, &shm);
  XSync(d, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);
  XMapRaised(d, w);
  GC gc = XCreateGC(d, w, 0, nullptr);

  FakeGame game(false);
  const KeyCode space = XKeysymToKeycode(d, XK_space), esc = XKeysymToKeycode(d, XK_Escape);
  bool space_held = false, esc_held = false, running = true, repaint = true;
  while (running) {
    bool esc_typed = false;
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == Expose) repaint = true;
      if (e.type != KeyPress && e.type != KeyRelease) continue;
      bool down = e.type == KeyPress;
      if (e.xkey.keycode == space) space_held = down;
      if (e.xkey.keycode == esc) {
        esc_held = down;
        esc_typed = esc_typed || down;
      }
    }
    running = game.step(xbench::now_ms(), space_held, esc_typed, esc_held);
    std::bitset<FakeGame::H> rows = game.take_changed();
    if (repaint) rows.set();
    repaint = false;
    const auto& page = game.page();
    for (int r = 0; r < FakeGame::H;) {
      if (!rows.test(static_cast<std::size_t>(r))) {
        ++r;
        continue;
      }
      int last = r;
      while (last + 1 < FakeGame::H && rows.test(static_cast<std::size_t>(last + 1))) ++last;
      for (int row = r; row <= last; ++row) {
        auto* out = reinterpret_cast<std::uint32_t*>(img->data + static_cast<std::size_t>(row) *
                                                                     img->bytes_per_line);
        for (int col = 0; col < FakeGame::W; ++col)
          out[col] = FakeGame::rgb(page[row * FakeGame::W + col]);
      }
      XShmPutImage(d, w, gc, img, 0, r, 0, r, FakeGame::W, static_cast<unsigned>(last - r + 1),
                   False);
      r = last + 1;
    }
    if (rows.any()) XSync(d, False);  // the server is done reading before the rows change again
    if (XPending(d)) continue;
    double due = game.next_due_ms(), left = std::max(0.0, due - xbench::now_ms());
    timespec timeout{static_cast<time_t>(left / 1e3),
                     static_cast<long>(std::fmod(left, 1e3) * 1e6)};
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ppoll(&p, 1, due < 0 ? nullptr : &timeout, nullptr);
  }
  XShmDetach(d, &shm);
  XDestroyImage(img);
  shmdt(shm.shmaddr);
  XCloseDisplay(d);
  return 0;
}
