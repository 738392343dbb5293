// The end-to-end harness's hands and eyes on the X server: one connection kept
// open for a whole test case, driven by one command per line on stdin and
// answering one line on stdout ("ok ..." or "err ..."). It fakes keys and
// pointer motion through XTest, reads pictures with XGetImage, reads window
// properties and sends the requests a window manager or pager would send.
// It knows nothing about the game.
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// Answers commands read from stdin, one line at a time, over a single X connection. main()
// connects, checks for XTest, installs the error handlers and then loops: command() splits a line
// and either does the work itself or hands it to a helper that prints the answer, after which
// pending events are drained and stdout is flushed. X errors do not end the program; they land in
// the shared last_error, which a caller clears before a request and tests after the reply or a
// sync. Windows are named by number, as `find` prints them, or by the word root.
static Display* dpy;
static Window root;
static int last_error;  // error code of the last failed request, 0 if none

static int on_error(Display* d, XErrorEvent* e) {
  (void)d;
  // Replaces Xlib's default handler, which would end the process, so a window that vanishes
  // between two commands costs one "err" answer and not the whole connection.
  last_error = e->error_code;
  return 0;
}

// The server went away: say so on stdout so the harness can tell, then quit.
static int on_io_error(Display* d) {
  (void)d;
  printf("err server-gone\n");
  fflush(stdout);
  exit(3);
}

static void sleep_ms(double ms) {
  struct timespec ts;
  ts.tv_sec = (time_t)(ms / 1000);
  // The whole seconds are taken out first because nanosleep() refuses a tv_nsec of 1e9 or more:
  // 1500 ms becomes 1 s and 500000000 ns.
  ts.tv_nsec = (long)((ms - ts.tv_sec * 1000.0) * 1e6);
  nanosleep(&ts, NULL);
}

// False creates the atom when the server does not know it yet, so asking about an unused property
// name ends as an absent property and not as an error.
static Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

static Window parse_window(const char* s) {
  // command() calls this before it knows which command it has, so a missing argument is normal
  // here, and a word that is not a number simply gives 0.
  if (!s) return 0;
  if (strcmp(s, "root") == 0) return root;
  return (Window)strtoul(s, NULL, 0);
}

// Reads a property as an array of 32-bit items (or bytes for strings).
// Returns the item count, -1 when it is absent; *data must be XFree'd.
static long get_property(Window w, Atom prop, Atom type, int* format, unsigned char** data) {
  Atom actual;
  unsigned long n = 0, after = 0;
  *data = NULL;
  // XGetWindowProperty() waits for its reply, so an error for a bad window has already reached
  // on_error() when last_error is tested below.
  last_error = 0;
  if (XGetWindowProperty(dpy, w, prop, 0, 65536, False, type, &actual, format, &n, &after, data) !=
          Success ||
      last_error || actual == None) {
    if (*data) XFree(*data);
    *data = NULL;
    // A count of 0 is different: the property exists but is empty or has another type than the one
    // asked for.
    return -1;
  }
  return (long)n;
}

static int window_name_is(Window w, const char* name) {
  int format;
  unsigned char* data;
  long n = get_property(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), &format, &data);
  // The older WM_NAME is tried only if the UTF-8 name is absent; a window whose _NET_WM_NAME
  // differs is not matched through it. The failed first call left `data` NULL, so nothing leaks
  // here.
  if (n < 0) n = get_property(w, XA_WM_NAME, AnyPropertyType, &format, &data);
  // Lengths are compared first because memcmp() needs n valid bytes on both sides; the match is
  // exact, with no prefixes.
  int same = n >= 0 && format == 8 && (size_t)n == strlen(name) && memcmp(data, name, n) == 0;
  if (data) XFree(data);
  return same;
}

// Walks the tree because a window manager may put a client inside frames of its own. Matches are
// printed into the answer line the caller has begun, so no match leaves a bare "ok".
static void find_named(Window w, const char* name, int depth) {
  if (window_name_is(w, name)) printf(" 0x%lx", w);
  // The name is tested before this limit, so windows down to depth 5 are looked at, with the root
  // at 0.
  if (depth > 4) return;
  Window r, parent, *children = NULL;
  unsigned int count = 0;
  last_error = 0;
  // A window can disappear during the walk; its branch is then dropped and the search goes on with
  // its siblings.
  if (!XQueryTree(dpy, w, &r, &parent, &children, &count) || last_error) return;
  for (unsigned int i = 0; i < count; ++i) find_named(children[i], name, depth + 1);
  if (children) XFree(children);
}

static void print_atoms(Window w, const char* prop) {
  int format;
  unsigned char* data;
  long n = get_property(w, atom(prop), XA_ATOM, &format, &data);
  if (n < 0) {
    printf("err absent\n");
    return;
  }
  printf("ok");
  for (long i = 0; i < n; ++i) {
    // Xlib returns 32-bit items as an array of longs, 8 bytes apart on 64-bit Linux, so they have
    // to be indexed as Atom and not as a 32-bit type.
    char* s = XGetAtomName(dpy, ((Atom*)data)[i]);
    printf(" %s", s ? s : "?");
    if (s) XFree(s);
  }
  printf("\n");
  XFree(data);
}

static void print_cardinals(Window w, const char* prop) {
  int format;
  unsigned char* data;
  long n = get_property(w, atom(prop), AnyPropertyType, &format, &data);
  // Properties of 8 or 16 bits are answered as absent, since reading them as longs would run past
  // the data.
  if (n < 0 || format != 32) {
    printf("err absent\n");
    if (data) XFree(data);
    return;
  }
  printf("ok");
  for (long i = 0; i < n; ++i) printf(" %ld", ((long*)data)[i]);
  printf("\n");
  XFree(data);
}

static void print_string(Window w, const char* prop) {
  int format;
  unsigned char* data;
  Atom p = atom(prop);
  long n = get_property(w, p, AnyPropertyType, &format, &data);
  if (n < 0 || format != 8) {
    printf("err absent\n");
    if (data) XFree(data);
    return;
  }
  printf("ok ");
  // The length comes from the item count, so zero bytes inside the value do not cut it short: a
  // WM_CLASS of "game" and "Game" prints as game|Game|.
  for (long i = 0; i < n; ++i) putchar(data[i] ? data[i] : '|');  // WM_CLASS holds two strings
  printf("\n");
  XFree(data);
}

// Counts the zero bits below a colour mask: 0xff0000 gives 16 and 0xff gives 0. An empty mask
// gives 0 instead of looping for ever.
static int channel_shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// Writes the area as a binary PPM; one XGetImage of the window (or root).
static void grab(Window w, int x, int y, unsigned w_, unsigned h, const char* path) {
  last_error = 0;
  XImage* img = XGetImage(dpy, w, x, y, w_, h, AllPlanes, ZPixmap);
  XSync(dpy, False);
  // The server refuses an area that reaches outside the window or a window that is not viewable;
  // that shows as a NULL image, with the error code in last_error.
  if (!img || last_error) {
    printf("err getimage %d\n", last_error);
    if (img) XDestroyImage(img);
    return;
  }
  FILE* f = fopen(path, "wb");
  if (!f) {
    printf("err open\n");
    XDestroyImage(img);
    return;
  }
  fprintf(f, "P6\n%u %u\n255\n", w_, h);
  int rs = channel_shift(img->red_mask), gs = channel_shift(img->green_mask),
      bs = channel_shift(img->blue_mask);
  unsigned char* row = malloc(3 * (size_t)w_);
  for (unsigned j = 0; j < h; ++j) {
    for (unsigned i = 0; i < w_; ++i) {
      unsigned long p = XGetPixel(img, (int)i, (int)j);
      // Channel values are written unscaled, so the header's maximum of 255 relies on masks 8 bits
      // wide.
      row[3 * i] = (unsigned char)((p & img->red_mask) >> rs);
      row[3 * i + 1] = (unsigned char)((p & img->green_mask) >> gs);
      row[3 * i + 2] = (unsigned char)((p & img->blue_mask) >> bs);
    }
    fwrite(row, 3, w_, f);
  }
  free(row);
  fclose(f);
  XDestroyImage(img);
  // Answered after fclose(), so the whole picture is in the file when the harness reads this line.
  printf("ok\n");
}

static int keycode_of(const char* name) {
  KeySym sym = XStringToKeysym(name);
  // An unknown key name and a key missing from the current keyboard map both give -1. Real X key
  // codes start at 8, so 0 can stand for none.
  if (sym == NoSymbol) return -1;
  KeyCode code = XKeysymToKeycode(dpy, sym);
  return code ? code : -1;
}

// Plain keys that no window manager binds and that end nothing in the game:
// letters, digits, punctuation, Enter, Backspace, Tab, F-keys, cursor keys.
static const char* const burst_keys[] = {
    "a",      "b",         "c",          "d",           "e",
    "f",      "g",         "h",          "i",           "j",
    "k",      "l",         "m",          "n",           "o",
    "p",      "q",         "r",          "s",           "t",
    "u",      "v",         "w",          "x",           "y",
    "z",      "0",         "1",          "2",           "3",
    "4",      "5",         "6",          "7",           "8",
    "9",      "minus",     "equal",      "comma",       "period",
    "slash",  "semicolon", "apostrophe", "bracketleft", "bracketright",
    "Return", "BackSpace", "Tab",        "F1",          "F2",
    "F3",     "F5",        "F6",         "F7",          "F8",
    "F9",     "F10",       "F11",        "F12",         "Left",
    "Right",  "Up",        "Down",       "Home",        "End",
    "Prior",  "Next",      "Insert",     "Delete"};

static unsigned long rng_state;
static unsigned rng(void) {
  // A linear congruential step modulo 2^64, with unsigned long being 64 bits wide. The low bits of
  // such a generator repeat quickly, so the top 31 are used.
  rng_state = rng_state * 6364136223846793005UL + 1442695040888963407UL;
  return (unsigned)(rng_state >> 33);
}

// n random taps; with hold_ms > 0 each key stays down that long (mashing).
static void burst(long n, unsigned long seed, double hold_ms, int with_space) {
  enum { NKEYS = sizeof burst_keys / sizeof burst_keys[0] };
  // One more than the table, to leave room for Space.
  int codes[NKEYS + 1];
  int count = 0;
  for (int i = 0; i < NKEYS; ++i) {
    int c = keycode_of(burst_keys[i]);
    // Keys missing from the keyboard map are left out, so the same seed picks the same keys only
    // under the same map.
    if (c > 0) codes[count++] = c;
  }
  if (with_space) codes[count++] = keycode_of("space");
  rng_state = seed;
  for (long i = 0; i < n; ++i) {
    // With a hold time a second number is drawn for each tap, so one seed gives different key
    // sequences with and without holding.
    int c = codes[rng() % (unsigned)count];
    XTestFakeKeyEvent(dpy, (unsigned)c, True, CurrentTime);
    if (hold_ms > 0) {
      // Without the flush the press would wait in Xlib's buffer and reach the server together with
      // the release, with no hold in between.
      XFlush(dpy);
      // The factor runs from 0.5 to 1.49, so a hold of 20 ms lasts between 10 and about 30 ms.
      sleep_ms(hold_ms * (0.5 + (rng() % 100) / 100.0));
    }
    XTestFakeKeyEvent(dpy, (unsigned)c, False, CurrentTime);
    // Waiting for the server every 64 taps keeps a long burst from running far ahead of it.
    if (i % 64 == 63) XSync(dpy, False);
  }
  XSync(dpy, False);
  // The number is how many key codes the burst chose from, not how many taps it made.
  printf("ok %d\n", count);
}

// `target` is the window the event is sent to and `about` the one it speaks of. They are the same
// for a message to a client; a request to the window manager goes to the root and names the
// client's window.
static void client_message(Window target, Window about, const char* type, long a0, long a1, long a2,
                           long a3, long mask) {
  XEvent e;
  // Clears the fields not set below, among them the fifth data item, which stays 0.
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = about;
  e.xclient.message_type = atom(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = a0;
  e.xclient.data.l[1] = a1;
  e.xclient.data.l[2] = a2;
  e.xclient.data.l[3] = a3;
  XSendEvent(dpy, target, False, mask, &e);
  XSync(dpy, False);
}

static Window other_window;
// Counts up over the whole session and is never reset, so a test compares two readings.
static int other_deletes;  // close requests the window manager sent to it

// Takes what has arrived without blocking. Close requests to the second window are counted and all
// other events dropped.
static void drain_events(void) {
  while (XPending(dpy)) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == ClientMessage && e.xclient.window == other_window &&
        (Atom)e.xclient.data.l[0] == atom("WM_DELETE_WINDOW")) {
      ++other_deletes;
    }
  }
}

static void command(char* line) {
  // The zeroed array leaves missing arguments NULL. Words are split at blanks, so no argument, a
  // picture's path included, can contain a space, and words after the twelfth are ignored.
  char* argv[12] = {0};
  int argc = 0;
  for (char* t = strtok(line, " \t\r\n"); t && argc < 12; t = strtok(NULL, " \t\r\n"))
    argv[argc++] = t;
  // A blank line gets no answer, so the harness must not wait for one.
  if (argc == 0) return;
  const char* cmd = argv[0];
  Window w = parse_window(argv[1]);
  // The event masks with which messages to the root window reach the window manager.
  const long rootmask = SubstructureRedirectMask | SubstructureNotifyMask;

  if (!strcmp(cmd, "find") && argc == 2) {
    printf("ok");
    find_named(root, argv[1], 0);
    printf("\n");
  } else if (!strcmp(cmd, "exists") && argc == 2) {
    XWindowAttributes a;
    last_error = 0;
    int ok = XGetWindowAttributes(dpy, w, &a);
    XSync(dpy, False);
    printf("ok %d\n", ok && !last_error);
  } else if (!strcmp(cmd, "geom") && argc == 2) {
    XWindowAttributes a;
    Window child;
    int x, y;
    last_error = 0;
    // The window's own x and y are relative to its parent, which may be a frame, so its corner is
    // translated to root coordinates.
    if (!XGetWindowAttributes(dpy, w, &a) || last_error ||
        !XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child)) {
      printf("err badwindow\n");
    } else {
      printf("ok %d %d %d %d %d\n", x, y, a.width, a.height, a.map_state == IsViewable);
    }
  } else if (!strcmp(cmd, "hints") && argc == 2) {
    XSizeHints h;
    long supplied;
    if (!XGetWMNormalHints(dpy, w, &h, &supplied)) {
      printf("err absent\n");
    } else {
      // A limit the window did not set is printed as -1, which keeps it apart from a real size.
      printf("ok %ld %d %d %d %d\n", h.flags, (h.flags & PMinSize) ? h.min_width : -1,
             (h.flags & PMinSize) ? h.min_height : -1, (h.flags & PMaxSize) ? h.max_width : -1,
             (h.flags & PMaxSize) ? h.max_height : -1);
    }
  } else if (!strcmp(cmd, "atoms") && argc == 3) {
    print_atoms(w, argv[2]);
  } else if (!strcmp(cmd, "card") && argc == 3) {
    print_cardinals(w, argv[2]);
  } else if (!strcmp(cmd, "string") && argc == 3) {
    print_string(w, argv[2]);
  } else if (!strcmp(cmd, "grab") && argc == 7) {
    grab(w, atoi(argv[2]), atoi(argv[3]), (unsigned)atoi(argv[4]), (unsigned)atoi(argv[5]),
         argv[6]);
  } else if (!strcmp(cmd, "key") && argc == 3) {
    int c = keycode_of(argv[2]);
    // strcmp() gives 0 for a match, so this refuses a word that is neither down nor up.
    if (c < 0 || (strcmp(argv[1], "down") && strcmp(argv[1], "up"))) {
      printf("err key\n");
    } else {
      // A key sent down stays down until a matching "up" command.
      XTestFakeKeyEvent(dpy, (unsigned)c, !strcmp(argv[1], "down"), CurrentTime);
      XSync(dpy, False);
      printf("ok\n");
    }
  } else if (!strcmp(cmd, "tap") && argc >= 2) {
    // tap KEYSYM [HOLD_MS]: a typed key, held HOLD_MS (default 30) before release.
    int c = keycode_of(argv[1]);
    if (c < 0) {
      printf("err key\n");
    } else {
      XTestFakeKeyEvent(dpy, (unsigned)c, True, CurrentTime);
      // The press must reach the server before the sleep starts, or the key would be held for less
      // than asked.
      XSync(dpy, False);
      sleep_ms(argc > 2 ? atof(argv[2]) : 30);
      XTestFakeKeyEvent(dpy, (unsigned)c, False, CurrentTime);
      XSync(dpy, False);
      printf("ok\n");
    }
  } else if (!strcmp(cmd, "combo") && argc == 3) {
    // combo MOD KEY: MOD down, KEY tapped, MOD up (Alt+Enter, Alt+F4).
    int m = keycode_of(argv[1]), c = keycode_of(argv[2]);
    if (m < 0 || c < 0) {
      printf("err key\n");
    } else {
      // The modifier has to be down when the key's press is handled and stay down past its
      // release; the syncs and short pauses keep the four events in that order and apart in time.
      XTestFakeKeyEvent(dpy, (unsigned)m, True, CurrentTime);
      XSync(dpy, False);
      sleep_ms(15);
      XTestFakeKeyEvent(dpy, (unsigned)c, True, CurrentTime);
      XSync(dpy, False);
      sleep_ms(30);
      XTestFakeKeyEvent(dpy, (unsigned)c, False, CurrentTime);
      XSync(dpy, False);
      sleep_ms(15);
      XTestFakeKeyEvent(dpy, (unsigned)m, False, CurrentTime);
      XSync(dpy, False);
      printf("ok\n");
    }
  } else if (!strcmp(cmd, "burst") && argc >= 3) {
    // burst N SEED [HOLD_MS [SPACE]]
    burst(atol(argv[1]), strtoul(argv[2], NULL, 0), argc > 3 ? atof(argv[3]) : 0,
          argc > 4 && atoi(argv[4]));
  } else if (!strcmp(cmd, "motion") && argc == 3) {
    // Screen -1 means the one the pointer is on; the coordinates are absolute.
    XTestFakeMotionEvent(dpy, -1, atoi(argv[1]), atoi(argv[2]), CurrentTime);
    XSync(dpy, False);
    printf("ok\n");
  } else if (!strcmp(cmd, "cursor") && argc == 1) {
    // The cursor the server shows now: its size and how many pixels are not transparent.
    XFixesCursorImage* c = XFixesGetCursorImage(dpy);
    if (!c) {
      printf("err nocursor\n");
    } else {
      long opaque = 0;
      // Each pixel holds 32-bit ARGB with the alpha in its top byte, so an invisible cursor is
      // answered with a count of 0.
      for (long i = 0; i < (long)c->width * c->height; ++i) opaque += (c->pixels[i] >> 24) != 0;
      printf("ok %d %d %ld\n", c->width, c->height, opaque);
      XFree(c);
    }
  } else if (!strcmp(cmd, "pointer") && argc == 1) {
    Window r, child;
    int rx, ry, wx, wy;
    unsigned mask;
    XQueryPointer(dpy, root, &r, &child, &rx, &ry, &wx, &wy, &mask);
    printf("ok %d %d\n", rx, ry);
  } else if (!strcmp(cmd, "delete") && argc == 2) {
    // What a window manager sends for its close button.
    client_message(w, w, "WM_PROTOCOLS", (long)atom("WM_DELETE_WINDOW"), CurrentTime, 0, 0,
                   NoEventMask);
    printf("ok\n");
  } else if (!strcmp(cmd, "netclose") && argc == 2) {
    // A pager's close request: the window manager decides what to do with it.
    client_message(root, w, "_NET_CLOSE_WINDOW", CurrentTime, 2, 0, 0, rootmask);
    printf("ok\n");
  } else if (!strcmp(cmd, "activate") && argc == 2) {
    // The source (2, a pager) comes first here and the time second, the other way round from
    // _NET_CLOSE_WINDOW.
    client_message(root, w, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0, 0, rootmask);
    printf("ok\n");
  } else if (!strcmp(cmd, "iconify") && argc == 2) {
    XIconifyWindow(dpy, w, DefaultScreen(dpy));
    XSync(dpy, False);
    printf("ok\n");
  } else if (!strcmp(cmd, "netstate") && argc >= 4) {
    // netstate WIN add|remove|toggle ATOM [ATOM]
    long action = !strcmp(argv[2], "remove") ? 0 : !strcmp(argv[2], "add") ? 1 : 2;
    // Any word other than add or remove toggles. Two atoms can change in one request, as the two
    // maximised directions need; 0 means no second one, and the last 2 marks a pager.
    client_message(root, w, "_NET_WM_STATE", action, (long)atom(argv[3]),
                   argc > 4 ? (long)atom(argv[4]) : 0, 2, rootmask);
    printf("ok\n");
  } else if (!strcmp(cmd, "moveresize") && argc == 6) {
    // _NET_MOVERESIZE_WINDOW with x, y, width and height given, from a pager.
    long flags = (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11) | (2 << 12);
    // Filled in by hand because this message uses all five data items and client_message() sets
    // four.
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom("_NET_MOVERESIZE_WINDOW");
    e.xclient.format = 32;
    // Bits 8 to 11 say that x, y, width and height are all present and the 2 at bit 12 names a
    // pager as the source, 0x2f00 together. The low byte of 0 leaves the window's own gravity in
    // force.
    e.xclient.data.l[0] = flags;
    for (int i = 0; i < 4; ++i) e.xclient.data.l[i + 1] = atol(argv[2 + i]);
    XSendEvent(dpy, root, False, rootmask, &e);
    XSync(dpy, False);
    printf("ok\n");
  } else if (!strcmp(cmd, "resize") && argc == 4) {
    // A plain client request to resize someone else's window.
    XResizeWindow(dpy, w, (unsigned)atoi(argv[2]), (unsigned)atoi(argv[3]));
    XSync(dpy, False);
    printf("ok\n");
  } else if (!strcmp(cmd, "focus") && argc == 1) {
    Window f;
    int revert;
    XGetInputFocus(dpy, &f, &revert);
    // 0x0 or 0x1 here is no window: they are X's None and PointerRoot.
    printf("ok 0x%lx\n", f);
  } else if (!strcmp(cmd, "other") && argc == 1) {
    // A second, ordinary application window to take the focus away to.
    if (!other_window) {
      // Created on the first call only; later calls answer with the same window.
      other_window = XCreateSimpleWindow(dpy, root, 10, 10, 200, 100, 0, 0,
                                         WhitePixel(dpy, DefaultScreen(dpy)));
      XStoreName(dpy, other_window, "e2e-other");
      // A position the user chose: openbox keeps it there, clear of the game's window.
      XSizeHints* hints = XAllocSizeHints();
      hints->flags = USPosition | USSize;
      hints->x = 10;
      hints->y = 10;
      hints->width = 200;
      hints->height = 100;
      // The hints must be in place before the window is mapped, because that is when the window
      // manager places it.
      XSetWMNormalHints(dpy, other_window, hints);
      XFree(hints);
      Atom protocols[] = {atom("WM_DELETE_WINDOW")};
      // Announcing this protocol makes the window manager ask by message, which drain_events()
      // counts; otherwise it may cut off the client, and with it this tool's connection.
      XSetWMProtocols(dpy, other_window, protocols, 1);
      XSelectInput(dpy, other_window, KeyPressMask | FocusChangeMask);
      XMapRaised(dpy, other_window);
      XSync(dpy, False);
    }
    printf("ok 0x%lx\n", other_window);
  } else if (!strcmp(cmd, "deletes") && argc == 1) {
    // Brings in the messages the server has already sent, so the count is up to date.
    XSync(dpy, False);
    drain_events();
    printf("ok %d\n", other_deletes);
  } else if (!strcmp(cmd, "sleep") && argc == 2) {
    sleep_ms(atof(argv[1]));
    printf("ok\n");
  } else if (!strcmp(cmd, "sync") && argc == 1) {
    // Returns once the server has handled the requests sent before it; it does not wait for other
    // clients to react.
    XSync(dpy, False);
    printf("ok\n");
  } else {
    printf("err usage\n");
  }
}

int main(void) {
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    printf("err nodisplay\n");
    return 2;
  }
  int ev, er, major, minor;
  if (!XTestQueryExtension(dpy, &ev, &er, &major, &minor)) {
    printf("err noxtest\n");
    return 2;
  }
  XSetErrorHandler(on_error);
  XSetIOErrorHandler(on_io_error);
  root = DefaultRootWindow(dpy);
  printf("ok ready\n");
  // Output to a pipe is held back in a buffer, so without a flush the harness would wait for an
  // answer that never leaves.
  fflush(stdout);
  char line[1024];
  while (fgets(line, sizeof line, stdin)) {
    // Ends the loop without an answer; the end of stdin does the same.
    if (!strncmp(line, "quit", 4)) break;
    command(line);
    drain_events();  // so the queue never grows
    fflush(stdout);
  }
  XCloseDisplay(dpy);
  return 0;
}
