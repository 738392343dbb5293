"""One end-to-end case's session: the shared harness's desktop (Xvfb,
1280 x 1024 x 24, with openbox), the real upswing binary on it, and what the
game should show, built here independently: the palette from the 16 colours
the game uses (harness.PALETTE), the text layout from the message table, the
glyphs from the platform's font table (dumped by e2e_font), and the report
of a screen that failed to open.
"""

import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from harness import Desktop, Failure, check, log, rgb_of, scaled_2x, wait_until  # noqa: E402

SCREEN_W, SCREEN_H = 1280, 1024
W, H = 640, 480
BLACK, YELLOW, WHITE = 0, 14, 15
GROUND = 469


class Skipped(Exception):
    """A case that cannot run on this build; the message says why."""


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
        return rgb_of(self.px)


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


def parse_font(dump):
    """The 256 glyphs, eight row bytes each, from the font tool's output."""
    lines = dump.decode().split()
    check(len(lines) == 256, "font dump has 256 glyphs")
    return [tuple(bytes.fromhex(line)) for line in lines]


# The report of a screen that cannot open, to the byte: the game names the
# call that opens the screen line 32 of its module game_flow, a fixed number
# the manual page quotes, whatever the layout of that file.
REPORT = (b"\r\nAborting due to runtime error 1 (illegal function call) at line 32 of "
          b"game_flow::()\r\n\r\n")


def check_report(code, out, err, why):
    """A screen that failed to open: status 1, nothing on stdout, and exactly
    the runtime error report on stderr."""
    log(f"{why}: status {code}, stderr {err!r}, stdout {out!r}")
    check(code == 1, f"{why}: exit status 1 (got {code})")
    check(out == b"", f"{why}: nothing on stdout")
    check(err == REPORT, f"{why}: stderr is exactly the runtime error report ({err!r})")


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


def scaled_fullscreen(window_rgb):
    """The full-screen picture expected on 1280 x 1024: every pixel a 2 x 2
    block, the 960 rows centred between black bars of 32 rows."""
    return scaled_2x(window_rgb, W, H, SCREEN_W, SCREEN_H)


def fullscreen_on(s):
    """The window manager says full screen and the window covers the screen."""
    return "_NET_WM_STATE_FULLSCREEN" in s.net_state() and s.geom()[2:4] == (SCREEN_W, SCREEN_H)


def windowed(s):
    """Out of full screen, the window 640 x 480 again."""
    return "_NET_WM_STATE_FULLSCREEN" not in s.net_state() and s.geom()[2:4] == (W, H)


def toggle(s, want_full, timeout=3):
    """Alt+Enter, then wait for the window manager to carry it out."""
    t = time.monotonic()
    s.combo("Alt_L", "Return")
    wait_until(lambda: fullscreen_on(s) if want_full else windowed(s), timeout, 0.01,
               "full screen" if want_full else "the 640 x 480 window")
    return time.monotonic() - t


# --- The session ------------------------------------------------------------


class Session:
    """One case's desktop (harness.Desktop with openbox, or the window
    manager the case names) and the game on it."""

    # How long the game's window and then its title may take to show.
    WINDOW_SECONDS = 15
    TITLE_SECONDS = 10

    def __init__(self, args):
        self.args = args
        self.desktop = self.make_desktop()
        self.tmp = self.desktop.tmp
        self.env = self.desktop.env
        self.font = parse_font(self.font_dump())
        self.game = None
        self.window = None
        self.grabs = 0

    def make_desktop(self):
        """The desktop the session plays on (its folder is made at once):
        Xvfb with openbox."""
        return Desktop(wm=True, screen=(SCREEN_W, SCREEN_H), prefix="upswing-e2e-")

    # The desktop's own, read each time: a case that reconnects (to another
    # screen) replaces desktop.x alone.
    @property
    def x(self):
        return self.desktop.x

    @property
    def xvfb(self):
        return self.desktop.xvfb

    def font_dump(self):
        return subprocess.run([self.args.font], check=True, capture_output=True,
                              timeout=10).stdout

    def spawn(self, name, argv, env=None, **kw):
        return self.desktop.spawn(name, argv, env, **kw)

    def close(self, keep=False):
        self.desktop.close(keep)

    # The desktop.

    def start_desktop(self):
        self.desktop.start()
        log(f"X server {self.env['DISPLAY']} (pid {self.xvfb.pid})")

    # The game.

    def start_game(self, wait_title=True, env=None):
        self.game = self.spawn("upswing", [self.args.app], env)
        self.window = self.desktop.wait_window(self.WINDOW_SECONDS, self.game, name="upswing")
        log(f"game pid {self.game.pid}, window {self.window:#x}")
        if wait_title:
            self.wait_picture(self.expected_title_rgb(), self.TITLE_SECONDS, "the title screen")
        return self.window

    def geom(self, window=None):
        g = self.x.geometry(window or self.window)
        check(g is not None, "the window exists")
        return g

    def net_state(self):
        return set(self.x.atoms(self.window, "_NET_WM_STATE") or [])

    def grab(self, x=0, y=0, w=W, h=H, window=None):
        self.grabs += 1
        pic = self.x.grab(window or self.window, x, y, w, h)
        check(pic is not None, "the window can be read")
        return pic

    def try_grab(self):
        """A look that may fail while the window manager is still mapping the window."""
        try:
            return self.grab()
        except Failure:
            return None

    def grab_screen(self):
        return self.grab(0, 0, SCREEN_W, SCREEN_H, window=self.x.root)

    def save(self, pic, name):
        """Keeps a picture next to the case's logs (for a failing case)."""
        return pic.save(self.tmp, name)

    def wait_picture(self, expected_rgb, timeout, what, screen=False):
        self.grabs += 1
        window, area = (self.x.root, (0, 0, SCREEN_W, SCREEN_H)) if screen else \
            (self.window, (0, 0, W, H))
        return self.desktop.wait_picture(window, expected_rgb, what, timeout, 0.05, area)

    def expected_title(self):
        return draw_messages(Canvas(self.font), TITLE_MESSAGES)

    def expected_title_rgb(self):
        if not hasattr(self, "_title_rgb"):
            self._title_rgb = self.expected_title().rgb()
        return self._title_rgb

    # Keys.

    def down(self, key):
        self.x.down(key)

    def up(self, key):
        self.x.up(key)

    def tap(self, key, hold_ms=30):
        self.x.press(key, hold_ms)

    def combo(self, modifier, key):
        self.x.press(modifier + "+" + key)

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
        return self.x.exists(self.window)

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
    for a in ("app", "player", "font", "source"):
        parser.add_argument("--" + a, required=True)
    parser.add_argument("--sanitized", action="store_true",
                        help="the program is built with sanitizers: no memory figures")
    play_case(cases, parser.parse_args(), Session)


def play_case(cases, args, make_session):
    """Plays case args.case on make_session(args) within args.seconds and
    exits with 0 if it passed, 77 if it was skipped, 1 if not; the game's
    stderr and the case's files are kept when it fails."""

    def out_of_time(signum, frame):
        raise Failure(f"case exceeded its {args.seconds} s")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, lambda s, f: sys.exit(3))
    signal.alarm(int(args.seconds))
    started = time.monotonic()
    session = make_session(args)
    outcome, code = "failed", 1
    try:
        cases[args.case](session)
        outcome, code = "passed", 0
    except Skipped as e:
        outcome, code = f"skipped: {e}", 77
    except Failure as e:
        log(f"FAILED: {e}")
    finally:
        signal.alarm(0)
        failed = code == 1
        if failed and session.game:
            log(f"upswing stderr: {session.game.stderr()[-2000:]!r}")
        session.close(keep=failed)
        log(f"{args.case}: {outcome} in {time.monotonic() - started:.1f} s"
            f" ({session.grabs} grabs)")
    sys.exit(code)
