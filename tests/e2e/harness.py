"""The end-to-end harness: for one test case, a private X server (Xvfb,
1280 x 1024 x 24, on a display number it picks itself), openbox as the window
manager, the real upswing binary, and the X helper (xtool) that fakes keys and
reads pictures through the X server. Everything it starts dies with it: each
child gets its own process group and is killed when the harness ends (also if
CTest kills the harness, through PR_SET_PDEATHSIG).

What the game should show is built here independently: the palette from the
16 colours the game uses, the text layout from the message table, the glyphs
from the platform's font table (dumped by e2e_font).
"""

import ctypes
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

SCREEN_W, SCREEN_H = 1280, 1024
W, H = 640, 480

# The 16 colours the game draws with, as the window must show them (8-bit).
PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
INDEX_OF = {rgb: i for i, rgb in enumerate(PALETTE)}
BLACK, YELLOW, WHITE = 0, 14, 15
GROUND = 469

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _child_setup():
    os.setsid()
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class CaseFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailed(message)


def log(*parts):
    print(*parts, flush=True)


def wait_until(predicate, timeout, interval=0.02, what="condition"):
    """Polls predicate until it returns something true; fails after timeout s."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CaseFailed(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


# --- Pictures ----------------------------------------------------------------


class Picture:
    """An RGB picture read from the X server."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def read_ppm(path):
        with open(path, "rb") as f:
            data = f.read()
        m = re.match(rb"P6\n(\d+) (\d+)\n255\n", data)
        w, h = int(m.group(1)), int(m.group(2))
        return Picture(w, h, data[m.end():])

    def at(self, x, y):
        o = 3 * (y * self.width + x)
        return tuple(self.rgb[o:o + 3])

    def index(self, x, y):
        """Palette index shown at (x, y), -1 for a colour the game never uses."""
        return INDEX_OF.get(self.at(x, y), -1)

    def row(self, y):
        o = 3 * y * self.width
        r = self.rgb[o:o + 3 * self.width]
        return [INDEX_OF.get((r[i], r[i + 1], r[i + 2]), -1) for i in range(0, len(r), 3)]

    def indexes(self):
        r = self.rgb
        return [INDEX_OF.get((r[i], r[i + 1], r[i + 2]), -1) for i in range(0, len(r), 3)]


class Canvas:
    """An expected 640 x 480 page of palette indexes, drawn the way the game's
    messages are specified (corners inclusive, text cells painted whole)."""

    def __init__(self, font, pixels=None):
        self.font = font
        self.px = bytearray(pixels) if pixels is not None else bytearray(W * H)

    def fill(self, x1, y1, x2, y2, c):
        for y in range(max(0, min(y1, y2)), min(H - 1, max(y1, y2)) + 1):
            for x in range(max(0, min(x1, x2)), min(W - 1, max(x1, x2)) + 1):
                self.px[y * W + x] = c

    def outline(self, x1, y1, x2, y2, c):
        self.fill(x1, y1, x2, y1, c)
        self.fill(x1, y2, x2, y2, c)
        self.fill(x1, y1, x1, y2, c)
        self.fill(x2, y1, x2, y2, c)

    def text(self, row, column, s):
        for i, ch in enumerate(s.encode("latin-1")):
            x0, y0 = 8 * (column - 1 + i), 8 * (row - 1)
            for dy, bits in enumerate(self.font[ch]):
                for dx in range(8):
                    self.px[(y0 + dy) * W + x0 + dx] = WHITE if bits & (0x80 >> dx) else BLACK

    def panel(self, left, top, right, bottom):
        self.fill(left, top, right, bottom, BLACK)
        self.outline(left, top, right, bottom, WHITE)

    def rgb(self):
        return b"".join(bytes(PALETTE[i]) for i in self.px)


# Each message as the game shows it: row, text, first column, panel or None.
TITLE_MESSAGES = [
    (28, "UPSWING", 38, None),
    (45, "press & hold [ SPACE ] key to charge JUMP power", 18, None),
    (50, "press [ SPACE ] to start", 29, (212, 380, 428, 412)),
]
HI_SCORE_MESSAGE = (22, "HI-SCORE ! !", 35, (260, 156, 380, 188))
RETRY_MESSAGES = [
    (28, "press [ SPACE ] key to retry", 27, (196, 204, 444, 236)),
    (33, "[ Esc ] key to quit", 32, (236, 244, 412, 276)),
]
ALL_CLEAR_MESSAGE = (30, "ALL STAGE CLEAR", 34, (252, 220, 396, 252))


def draw_messages(canvas, messages):
    for row, text, column, panel in messages:
        if panel:
            canvas.panel(*panel)
        canvas.text(row, column, text)
    return canvas


def load_font(font_tool):
    out = subprocess.run([font_tool], check=True, capture_output=True, timeout=10).stdout
    lines = out.decode().split()
    check(len(lines) == 256, "font dump has 256 glyphs")
    return [tuple(bytes.fromhex(line)) for line in lines]


def read_text(font, pic, row, column, length):
    """The characters shown in a text row, cell by cell against the font;
    '?' for a cell that is not a glyph in 15 on 0."""
    glyphs = {}
    for c in list(range(32, 127)) + list(range(32)) + list(range(127, 256)):
        glyphs.setdefault(font[c], chr(c))  # blank cells read as spaces
    out = []
    for i in range(length):
        x0, y0 = 8 * (column - 1 + i), 8 * (row - 1)
        rows = []
        for dy in range(8):
            bits = 0
            for dx in range(8):
                c = pic.index(x0 + dx, y0 + dy)
                if c == WHITE:
                    bits |= 0x80 >> dx
                elif c != BLACK:
                    bits = None
                    break
            if bits is None:
                break
            rows.append(bits)
        out.append(glyphs.get(tuple(rows), "?") if len(rows) == 8 else "?")
    return "".join(out)


STATUS_RE = re.compile(r"SCORE: ([ \d]{4})     HI-SCORE: ([ \d]{4})     STAGE: ([ \d]{2})$")


def read_status(font, pic):
    """(score, hi_score, stage) from the status line, or None if unreadable."""
    m = STATUS_RE.match(read_text(font, pic, 60, 2, 44))
    if not m or not all(g.strip() for g in m.groups()):
        return None
    return tuple(int(g) for g in m.groups())


def differences(expected_rgb, pic, region=None, limit=5):
    """Pixels where the picture differs: (count, first few (x, y, want, got))."""
    x1, y1, x2, y2 = region or (0, 0, pic.width - 1, pic.height - 1)
    count, first = 0, []
    for y in range(y1, y2 + 1):
        o = 3 * (y * pic.width + x1)
        n = 3 * (x2 - x1 + 1)
        if expected_rgb[o:o + n] == pic.rgb[o:o + n]:
            continue
        for x in range(x1, x2 + 1):
            p = 3 * (y * pic.width + x)
            if expected_rgb[p:p + 3] != pic.rgb[p:p + 3]:
                count += 1
                if len(first) < limit:
                    first.append((x, y, tuple(expected_rgb[p:p + 3]), tuple(pic.rgb[p:p + 3])))
    return count, first


def scaled_fullscreen(window_rgb):
    """The full-screen picture expected on 1280 x 1024: every pixel a 2 x 2
    block, the 960 rows centred between black bars of 32 rows."""
    bar = bytes(3 * SCREEN_W * 32)
    rows = []
    for y in range(H):
        src = window_rgb[3 * W * y:3 * W * (y + 1)]
        doubled = b"".join(src[i:i + 3] * 2 for i in range(0, len(src), 3))
        rows.append(doubled * 2)
    return bar + b"".join(rows) + bar


# --- Processes ---------------------------------------------------------------


class Proc:
    def __init__(self, name, argv, env, out_dir, stdin=None, stdout=None):
        self.name = name
        self.out_path = os.path.join(out_dir, name + ".out")
        self.err_path = os.path.join(out_dir, name + ".err")
        self.popen = subprocess.Popen(
            argv, env=env, preexec_fn=_child_setup, stdin=stdin or subprocess.DEVNULL,
            stdout=stdout or open(self.out_path, "wb"), stderr=open(self.err_path, "wb"))
        self.pid = self.popen.pid
        self.started = time.monotonic()

    def alive(self):
        return self.popen.poll() is None

    def wait(self, timeout):
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.alive():
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(self.pid, sig)
                except ProcessLookupError:
                    break
                if self.wait(1.0) is not None:
                    break
        self.wait(1.0)

    def stdout(self):
        with open(self.out_path, "rb") as f:
            return f.read()

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read()

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_idle(self, timeout):
        """Waits until the process has used no CPU for 0.2 s (it has digested
        its input); returns the seconds that took."""
        t, last = time.monotonic(), self.cpu_seconds()
        while True:
            time.sleep(0.2)
            now = self.cpu_seconds()
            if now - last <= 0.011:
                return time.monotonic() - t
            last = now
            check(time.monotonic() - t < timeout, f"{self.name} settles within {timeout} s")

    def rss_kb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return None


class XTool:
    """One xtool process: a command line in, one reply line out."""

    def __init__(self, session):
        self.proc = Proc("xtool", [session.args.xtool], session.env, session.tmp,
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.buf = b""
        check(self._line(10) == "ok ready", "xtool connects to the X server")

    def _line(self, timeout):
        deadline = time.monotonic() + timeout
        out = self.proc.popen.stdout
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CaseFailed("xtool did not answer")
            r, _, _ = select.select([out], [], [], left)
            if r:
                chunk = os.read(out.fileno(), 65536)
                if not chunk:
                    raise CaseFailed("xtool ended (X server gone?)")
                self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode(errors="replace")

    def __call__(self, *words, timeout=20, may_fail=False):
        self.proc.popen.stdin.write((" ".join(str(w) for w in words) + "\n").encode())
        self.proc.popen.stdin.flush()
        reply = self._line(timeout)
        if not reply.startswith("ok"):
            if may_fail:
                return None
            raise CaseFailed(f"xtool {' '.join(map(str, words))}: {reply}")
        return reply[3:].split()


class Session:
    """One case's desktop: X server, window manager, xtool, and the game."""

    def __init__(self, args):
        self.args = args
        self.tmp = tempfile.mkdtemp(prefix="upswing-e2e-")
        self.procs = []
        self.font = load_font(args.font)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.tmp,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),  # openbox: system rc.xml
            "XDG_RUNTIME_DIR": self.tmp,
            "LANG": "C.UTF-8",
        }
        for keep in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"):
            if keep in os.environ:
                self.env[keep] = os.environ[keep]
        self.xvfb = self.game = self.xt = None
        self.window = None
        self.grabs = 0

    def spawn(self, name, argv, env=None, **kw):
        p = Proc(name, argv, env or self.env, self.tmp, **kw)
        self.procs.append(p)
        return p

    def close(self):
        for p in reversed(self.procs):
            p.kill()
        for p in self.procs:
            for stream in (p.popen.stdin, p.popen.stdout):
                if stream:
                    stream.close()

    # The desktop.

    def start_desktop(self):
        r, w = os.pipe()
        self.xvfb = self._start_xvfb(w)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            check(left > 0 and self.xvfb.alive(), "Xvfb starts and reports its display")
            if select.select([r], [], [], left)[0]:
                chunk = os.read(r, 16)
                check(chunk, "Xvfb reports its display")
                number += chunk
        os.close(r)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        log(f"X server {self.env['DISPLAY']} (pid {self.xvfb.pid})")
        self.xt = XTool(self)
        self.procs.append(self.xt.proc)
        self.spawn("openbox", ["openbox", "--sm-disable"])
        wait_until(lambda: self.xt("card", "root", "_NET_SUPPORTING_WM_CHECK", may_fail=True),
                   10, what="openbox to manage the screen")
        # The first XTest key makes the server switch keyboards and tell every
        # client the keymap changed; openbox then grabs its key bindings again.
        # Get that over with before anything depends on a binding.
        self.xt("tap", "Shift_L", 10)
        time.sleep(0.3)

    def _start_xvfb(self, w):
        # -displayfd: the server takes the first free display number and tells us.
        p = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
             "-nolisten", "tcp", "-noreset"],
            env=self.env, preexec_fn=_child_setup, pass_fds=[w], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.tmp, "xvfb.err"), "wb"))
        os.close(w)
        proc = Proc.__new__(Proc)
        proc.name, proc.popen, proc.pid, proc.started = "xvfb", p, p.pid, time.monotonic()
        proc.out_path = proc.err_path = os.path.join(self.tmp, "xvfb.err")
        self.procs.insert(0, proc)
        return proc

    # The game.

    def start_game(self, wait_title=True):
        self.game = self.spawn("upswing", [self.args.app])
        found = wait_until(lambda: self._find_window(), 15, what="the upswing window")
        self.window = found
        log(f"game pid {self.game.pid}, window {self.window}")
        if wait_title:
            self.wait_picture(self.expected_title_rgb(), 10, "the title screen")
        return self.window

    def _find_window(self):
        check(self.game.alive(), f"upswing is running (exit {self.game.popen.poll()}, "
              f"stderr {self.game.stderr()!r})")
        ids = self.xt("find", "upswing")
        for wid in ids:
            g = self.xt("geom", wid, may_fail=True)
            if g and g[4] == "1":
                return wid
        return None

    def geom(self, window=None):
        g = self.xt("geom", window or self.window)
        return tuple(int(v) for v in g[:4]) + (g[4] == "1",)

    def net_state(self):
        return set(self.xt("atoms", self.window, "_NET_WM_STATE", may_fail=True) or [])

    def grab(self, x=0, y=0, w=W, h=H, window=None):
        self.grabs += 1
        path = os.path.join(self.tmp, "grab.ppm")
        self.xt("grab", window or self.window, x, y, w, h, path)
        return Picture.read_ppm(path)

    def try_grab(self):
        """A look that may fail while the window manager is still mapping the window."""
        try:
            return self.grab()
        except CaseFailed:
            return None

    def grab_screen(self):
        return self.grab(0, 0, SCREEN_W, SCREEN_H, window="root")

    def save(self, pic, name):
        """Keeps a picture next to the case's logs (for a failing case)."""
        path = os.path.join(self.tmp, name + ".ppm")
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (pic.width, pic.height) + pic.rgb)
        return path

    def wait_picture(self, expected_rgb, timeout, what, screen=False):
        last = [None]

        def matches():
            try:
                pic = self.grab_screen() if screen else self.grab()
            except CaseFailed:
                return False  # not readable yet (the window manager is still mapping it)
            last[0] = pic
            return pic.rgb == expected_rgb

        try:
            wait_until(matches, timeout, 0.05, what)
        except CaseFailed:
            if last[0] is None:
                raise CaseFailed(f"{what}: the picture could not be read")
            n, first = differences(expected_rgb, last[0])
            path = self.save(last[0], "mismatch")
            raise CaseFailed(f"{what}: {n} pixels differ, first {first} (picture in {path})")
        return last[0]

    def expected_title(self):
        return draw_messages(Canvas(self.font), TITLE_MESSAGES)

    def expected_title_rgb(self):
        if not hasattr(self, "_title_rgb"):
            self._title_rgb = self.expected_title().rgb()
        return self._title_rgb

    # Keys.

    def down(self, key):
        self.xt("key", "down", key)

    def up(self, key):
        self.xt("key", "up", key)

    def tap(self, key, hold_ms=30):
        self.xt("tap", key, hold_ms)

    def combo(self, modifier, key):
        self.xt("combo", modifier, key)

    # Reading the game.

    def status(self, pic=None):
        return read_status(self.font, pic or self.grab(0, 0, W, H))

    def stage_shown(self, pic):
        return all(c == WHITE for c in pic.row(0)) and all(c == WHITE for c in pic.row(470))

    def start_play(self):
        """Space held then released on the title (or retry prompt): stage 1 runs."""
        self.down("space")
        time.sleep(0.1)
        self.up("space")
        return wait_until(lambda: self._playing(), 5, 0.02, "stage 1 to be drawn and running")

    def _playing(self):
        """The stage in play, once two looks agree on everything but the ground
        row and the status line (a look can fall between two of the updater's
        row uploads)."""
        pic = self.grab()
        if not (self.stage_shown(pic) and self.status(pic)):
            return None
        time.sleep(0.025)
        again = self.grab()
        n = 3 * W * GROUND
        return pic if again.rgb[:n] == pic.rgb[:n] else None

    def wait_exit(self, timeout):
        code = self.game.wait(timeout)
        check(code is not None, f"upswing ends within {timeout} s")
        return code

    def alive(self):
        return self.game.alive()

    def window_exists(self):
        return self.xt("exists", self.window)[0] == "1"

    def quit_with_esc_held(self, timeout=3.0):
        """Esc held (play or retry prompt) ends the program with status 0."""
        self.down("Escape")
        try:
            code = self.wait_exit(timeout)
        finally:
            if self.xvfb.alive():
                self.up("Escape")
        check(code == 0, f"Esc held ends with status 0 (got {code})")
        check(not self.window_exists(), "the window is gone once the program has ended")


def run(cases):
    import argparse

    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(cases))
    parser.add_argument("--seconds", type=float, default=60)
    for a in ("app", "xtool", "player", "font", "source"):
        parser.add_argument("--" + a, required=True)
    parser.add_argument("--sanitized", action="store_true",
                        help="the program is built with sanitizers: no memory figures")
    args = parser.parse_args()

    def out_of_time(signum, frame):
        raise CaseFailed(f"case exceeded its {args.seconds} s")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, lambda s, f: sys.exit(3))
    signal.alarm(int(args.seconds))
    started = time.monotonic()
    session = Session(args)
    ok = False
    try:
        cases[args.case](session)
        ok = True
    except CaseFailed as e:
        log(f"FAILED: {e}")
    finally:
        signal.alarm(0)
        if not ok and session.game:
            log(f"upswing stderr: {session.game.stderr()[-2000:]!r}")
        session.close()
        log(f"{args.case}: {'passed' if ok else 'failed'} in {time.monotonic() - started:.1f} s"
            f" ({session.grabs} grabs); files in {session.tmp}")
    if ok:
        import shutil
        shutil.rmtree(session.tmp, ignore_errors=True)
    sys.exit(0 if ok else 1)
