"""The harness's hands and eyes on the X server: one connection (Debian's
python3-xlib) for keys and pointer through XTest, pictures through GetImage,
window properties, and the requests a window manager or pager sends. It
knows nothing about the program under test. Windows are X ids (ints)."""
import time

from Xlib import X, XK, display, error
from Xlib.Xutil import PMaxSize, PMinSize, USPosition, USSize
from Xlib.ext import xtest
from Xlib.protocol import event

from .checks import Failure, check, wait_until
from .pictures import Picture

# Plain keys that no window manager binds and that end nothing in the game:
# letters, digits, punctuation, Enter, Backspace, Tab, F-keys, cursor keys.
BURST_KEYS = (
    [chr(c) for c in range(ord("a"), ord("z") + 1)] + [str(d) for d in range(10)] +
    ["minus", "equal", "comma", "period", "slash", "semicolon", "apostrophe", "bracketleft",
     "bracketright", "Return", "BackSpace", "Tab", "F1", "F2", "F3", "F5", "F6", "F7", "F8",
     "F9", "F10", "F11", "F12", "Left", "Right", "Up", "Down", "Home", "End", "Prior", "Next",
     "Insert", "Delete"])

_ROOT_MASK = X.SubstructureRedirectMask | X.SubstructureNotifyMask
_FROM_PAGER = 2  # source indication in EWMH requests


def widen_565(r, g, b):
    """A 5-6-5 pixel's channels as 8-bit values, the top bits repeated below."""
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)


def as_565(rgb):
    """8-bit RGB bytes as a 16-bit screen shows them: each channel cut to
    its top 5 or 6 bits, then widened as rgb_of_565 reads them back."""
    out = bytearray(len(rgb))
    for i in range(0, len(rgb), 3):
        out[i:i + 3] = bytes(widen_565(rgb[i] >> 3, rgb[i + 1] >> 2, rgb[i + 2] >> 3))
    return bytes(out)


def rgb_of_565(data, pixels):
    """A 16-bit ZPixmap (5-6-5, least significant byte first) as RGB bytes."""
    check(len(data) >= 2 * pixels, "a 16-bit picture of 2 bytes a pixel")
    rgb = bytearray(3 * pixels)
    for i in range(pixels):
        v = data[2 * i] | data[2 * i + 1] << 8
        rgb[3 * i:3 * i + 3] = bytes(widen_565(v >> 11, v >> 5 & 63, v & 31))
    return bytes(rgb)


class XClient:
    def __init__(self, name):
        self.d = display.Display(name)
        self.d.set_error_handler(self._on_error)
        self.errors = []  # errors of requests without a reply, newest last
        self.root = self.d.screen().root.id
        check(self.d.query_extension("XTEST") is not None, "the X server has XTest")
        self.d.xfixes_query_version()
        self._atoms = {}
        self._other = None
        self.other_deletes = 0  # WM_DELETE_WINDOW requests the other window received

    def _on_error(self, err, request=None):
        self.errors.append(err)

    def close(self):
        try:
            self.d.close()
        except Exception:  # the server may be gone already
            pass

    def sync(self):
        self.d.sync()
        self._drain()

    def _drain(self):
        """Reads queued events (so the queue never grows) and counts the close
        requests sent to the other window."""
        while self.d.pending_events():
            e = self.d.next_event()
            if e.type == X.ClientMessage and self._other and e.window.id == self._other.id and \
                    e.data[1][0] == self.atom("WM_DELETE_WINDOW"):
                self.other_deletes += 1

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.d.intern_atom(name)
        return self._atoms[name]

    def atom_name(self, atom):
        return self.d.get_atom_name(atom)

    def _window(self, window):
        return self.d.create_resource_object("window", window)

    # --- Windows and their properties -------------------------------------------

    def property(self, window, name):
        """(type name, format, value) of a property, None if absent or the
        window is gone; value is bytes for format 8, else a list of ints."""
        try:
            reply = self._window(window).get_full_property(self.atom(name), X.AnyPropertyType)
        except error.XError:
            return None
        if reply is None:
            return None
        value = reply.value
        value = bytes(value) if reply.format == 8 else list(value)
        return self.atom_name(reply.property_type), reply.format, value

    def text(self, window, name):
        """A string property (WM_NAME, _NET_WM_NAME), None if absent."""
        p = self.property(window, name)
        return p[2].decode("utf-8", "replace") if p and p[1] == 8 else None

    def strings(self, window, name):
        """A property of NUL-ended strings (WM_CLASS) as a list."""
        p = self.property(window, name)
        if not p or p[1] != 8:
            return None
        return p[2].rstrip(b"\0").decode("utf-8", "replace").split("\0")

    def cardinals(self, window, name):
        """A 32-bit property as a list of ints, None if absent."""
        p = self.property(window, name)
        return p[2] if p and p[1] == 32 else None

    def atoms(self, window, name):
        """An atom-list property as names, None if absent."""
        p = self.property(window, name)
        return [self.atom_name(a) for a in p[2]] if p and p[1] == 32 else None

    def size_hints(self, window):
        """(min width, min height, max width, max height), None where unset."""
        try:
            h = self._window(window).get_wm_normal_hints()
        except error.XError:
            return None
        if h is None:
            return None
        low = (h.min_width, h.min_height) if h.flags & PMinSize else (None, None)
        high = (h.max_width, h.max_height) if h.flags & PMaxSize else (None, None)
        return low + high

    def geometry(self, window):
        """(x, y, width, height, viewable) on the screen; None if there is no
        such window."""
        try:
            w = self._window(window)
            attributes = w.get_attributes()
            g = w.get_geometry()
            at = w.translate_coords(self.root, 0, 0)
        except error.XError:
            return None
        return -at.x, -at.y, g.width, g.height, attributes.map_state == X.IsViewable

    def exists(self, window):
        return self.geometry(window) is not None

    def find_windows(self, name=None, pid=None, wm_class=None, depth=4):
        """Windows anywhere in the tree (depth levels below the root) whose
        caption (_NET_WM_NAME, else WM_NAME) is name, _NET_WM_PID is pid and
        WM_CLASS class is wm_class, for each of them that is given."""
        found = []

        def matches(w):
            if name is not None:
                caption = self.text(w, "_NET_WM_NAME")
                if caption is None:
                    caption = self.text(w, "WM_NAME")
                if caption != name:
                    return False
            if pid is not None and self.cardinals(w, "_NET_WM_PID") != [pid]:
                return False
            if wm_class is not None and (self.strings(w, "WM_CLASS") or [None])[-1] != wm_class:
                return False
            return True

        def walk(w, level):
            if matches(w):
                found.append(w)
            if level < depth:
                try:
                    children = self._window(w).query_tree().children
                except error.XError:
                    return
                for child in children:
                    walk(child.id, level + 1)

        walk(self.root, 0)
        return found

    def focus_window(self):
        """The window with the input focus; None (0) or PointerRoot (1) come
        as plain numbers, as a window manager leaves them between windows."""
        focus = self.d.get_input_focus().focus
        return focus if isinstance(focus, int) else focus.id

    # --- Pictures -----------------------------------------------------------------

    def grab(self, window, x=0, y=0, width=None, height=None):
        """The area of the window as an RGB Picture (the whole window when no
        size is given); None when it cannot be read."""
        try:
            w = self._window(window)
            if width is None or height is None:
                g = w.get_geometry()
                width, height = g.width, g.height
            image = w.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        except error.XError:
            return None
        data = image.data
        if image.depth == 16:
            return Picture(width, height, rgb_of_565(data, width * height))
        check(image.depth == 24 and len(data) == 4 * width * height,
              "the harness reads 24-bit pictures of 4 bytes a pixel, or 16-bit ones")
        # TrueColor, 8 bits a channel, least significant byte first: B G R x.
        rgb = bytearray(3 * width * height)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return Picture(width, height, bytes(rgb))

    def cursor(self):
        """The pointer the server shows now: (width, height, opaque pixels)."""
        c = self.d.xfixes_get_cursor_image(self._window(self.root))
        return c.width, c.height, sum(1 for p in c.cursor_image if p >> 24)

    # --- Keys and pointer ----------------------------------------------------------

    def keycode(self, name):
        """The key for a keysym name ("space"), or "#N" for the key of X
        keycode N whatever the layout gives it (the physical key)."""
        if name.startswith("#"):
            return int(name[1:])
        sym = XK.string_to_keysym(name)
        code = self.d.keysym_to_keycode(sym) if sym else 0
        if not code:
            raise Failure(f"no key for {name!r}")
        return code

    def down(self, key):
        xtest.fake_input(self.d, X.KeyPress, self.keycode(key))
        self.sync()

    def up(self, key):
        xtest.fake_input(self.d, X.KeyRelease, self.keycode(key))
        self.sync()

    def press(self, chord, hold_ms=30, gap_ms=15):
        """A typed key: "space", or a chord "Alt_L+F4" (the modifiers go down
        gap_ms before the key and up gap_ms after it); the key is held hold_ms."""
        *modifiers, key = chord.split("+")
        for m in modifiers:
            self.down(m)
            time.sleep(gap_ms / 1000)
        self.down(key)
        time.sleep(hold_ms / 1000)
        self.up(key)
        for m in reversed(modifiers):
            time.sleep(gap_ms / 1000)
            self.up(m)

    def type(self, chords, delay_ms=30):
        """Keys typed one after another (see press), delay_ms apart."""
        for chord in chords:
            self.press(chord)
            time.sleep(delay_ms / 1000)

    def burst(self, count, seed, hold_ms=0, with_space=False):
        """count random taps of BURST_KEYS (and Space) as fast as XTest takes
        them, or each held hold_ms x 0.5..1.5 (mashing)."""
        codes = [self.keycode(k) for k in BURST_KEYS] + ([self.keycode("space")] if with_space
                                                         else [])
        state = seed

        def rng():
            nonlocal state
            state = (state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
            return state >> 33

        for i in range(count):
            code = codes[rng() % len(codes)]
            xtest.fake_input(self.d, X.KeyPress, code)
            if hold_ms > 0:
                self.d.flush()
                time.sleep(hold_ms * (0.5 + (rng() % 100) / 100.0) / 1000)
            xtest.fake_input(self.d, X.KeyRelease, code)
            if i % 64 == 63:
                self.sync()
        self.sync()

    def motion(self, x, y):
        """The pointer moved to (x, y) on the screen."""
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.sync()

    def click(self, x, y, button=1, hold_ms=30):
        """The pointer moved to (x, y) on the screen and a button pressed there."""
        self.motion(x, y)
        self.button_down(button)
        time.sleep(hold_ms / 1000)
        self.button_up(button)

    def button_down(self, button=1):
        """A mouse button pressed where the pointer is (1: the left one)."""
        xtest.fake_input(self.d, X.ButtonPress, button)
        self.sync()

    def button_up(self, button=1):
        xtest.fake_input(self.d, X.ButtonRelease, button)
        self.sync()

    # --- What a window manager, a pager or another client asks -----------------------

    def _client_message(self, target, about, kind, data, mask):
        message = event.ClientMessage(window=self._window(about), client_type=self.atom(kind),
                                      data=(32, (list(data) + [0] * 5)[:5]))
        self._window(target).send_event(message, event_mask=mask)
        self.sync()

    def delete(self, window):
        """WM_DELETE_WINDOW sent to the window, as a window manager's close button does."""
        self._client_message(window, window, "WM_PROTOCOLS",
                             [self.atom("WM_DELETE_WINDOW"), X.CurrentTime], X.NoEventMask)

    def net_close(self, window):
        """A pager's close request (_NET_CLOSE_WINDOW): the window manager decides."""
        self._client_message(self.root, window, "_NET_CLOSE_WINDOW",
                             [X.CurrentTime, _FROM_PAGER], _ROOT_MASK)

    def activate(self, window):
        """A pager's request to raise and focus the window (_NET_ACTIVE_WINDOW)."""
        self._client_message(self.root, window, "_NET_ACTIVE_WINDOW",
                             [_FROM_PAGER, X.CurrentTime], _ROOT_MASK)

    def wait_active(self, window, timeout=3):
        """Waits until both the X server and the window manager say the window
        has the focus (openbox applies key bindings to its own idea of it)."""
        wait_until(lambda: self.focus_window() == window and
                   self.cardinals(self.root, "_NET_ACTIVE_WINDOW") == [window],
                   timeout, 0.005, f"window {window:#x} to have the focus")

    def focus(self, window, timeout=3):
        """The input focus set on the window directly (no window manager), once
        the server reports it."""
        self._window(window).set_input_focus(X.RevertToParent, X.CurrentTime)
        self.sync()
        wait_until(lambda: self.focus_window() == window, timeout, 0.005,
                   f"the focus on {window:#x}")

    def iconify(self, window):
        """The client's request to be minimised (WM_CHANGE_STATE, IconicState)."""
        self._client_message(self.root, window, "WM_CHANGE_STATE", [3], _ROOT_MASK)

    def net_state(self, window, action, *states):
        """A pager's _NET_WM_STATE request: action "add", "remove" or "toggle"
        of one or two states ("_NET_WM_STATE_FULLSCREEN", ...)."""
        atoms = [self.atom(s) for s in states] + [0]
        self._client_message(self.root, window, "_NET_WM_STATE",
                             [("remove", "add", "toggle").index(action), atoms[0],
                              atoms[1], _FROM_PAGER], _ROOT_MASK)

    def moveresize(self, window, x, y, width, height):
        """A pager's _NET_MOVERESIZE_WINDOW with position and size given."""
        flags = (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11) | (_FROM_PAGER << 12)
        self._client_message(self.root, window, "_NET_MOVERESIZE_WINDOW",
                             [flags, x, y, width, height], _ROOT_MASK)

    def resize(self, window, width, height):
        """A plain client's request to resize someone else's window."""
        self._window(window).configure(width=width, height=height)
        self.sync()

    def other_window(self):
        """A second, ordinary application window (created once) to take the
        focus away to; it counts the close requests it receives."""
        if self._other is None:
            screen = self.d.screen()
            w = screen.root.create_window(10, 10, 200, 100, 0, screen.root_depth,
                                          background_pixel=screen.white_pixel,
                                          event_mask=X.KeyPressMask | X.FocusChangeMask)
            w.set_wm_name("e2e-other")
            # A position the user chose: openbox keeps it there, clear of other windows.
            w.set_wm_normal_hints(flags=USPosition | USSize, x=10, y=10, width=200, height=100)
            w.set_wm_protocols([self.atom("WM_DELETE_WINDOW")])
            w.map()
            w.configure(stack_mode=X.Above)
            self._other = w
            self.sync()
        return self._other.id
