#!/usr/bin/env python3
"""The window backend through a real X server: the probe program under a
private Xvfb, typed at and held with xdotool, looked at through the X server.

Suites (one CTest test each):
  no_display  with no usable display the probe fails cleanly: status 1, the
              exact runtime error report on stderr, nothing on stdout;
  window      no window manager: caption, class, 640 x 480, the picture pixel
              for pixel, held keys, typed keys, focus, the close button, exit;
  desktop     under openbox: Alt+F4, the close button as the desktop sends
              it, Alt+Enter to a scaled full screen and back, minimising;
  display_lost  the X server killed under the running probe: it ends at once
              with status 1 rather than hanging.

Every wait polls until the expected state or a generous deadline, so a slow
machine makes the test slower, not red. Everything started is stopped again.
"""
import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 640, 480
SCREEN_W, SCREEN_H = 1280, 1024

# The default palette's first 16 entries as 8-bit values.
PALETTE = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
BLACK = PALETTE[0]

# The probe's picture, as the probe draws it (see probe.cpp).
MARKER = (560, 200, 599, 239)
# (x, y, colour index): pixels that pin the picture down independently of
# the probe's own page dump: bars, and the sides of edge-crossing rectangles.
LANDMARKS = [(i * 40 + 10, 20, i) for i in range(16)] + [
    (0, 100, 15), (100, 150, 15), (0, 150, 0),      # left side off the page
    (300, 0, 10), (350, 100, 0), (350, 300, 10),    # top side off the page
    (639, 479, 12), (600, 440, 12), (599, 440, 0),  # crosses the corner
    (620, 320, 11), (639, 300, 11), (639, 320, 0),  # right side off the page
    (0, 479, 9),
]

DEADLINE = 10.0  # seconds any single expected change may take
STARTUP_DEADLINE = 30.0  # a sanitized probe on a loaded machine starts slowly


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, what, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


class Session:
    """Processes started by a suite, stopped in reverse order at the end."""

    def __init__(self, tools):
        self.tools = tools
        self.processes = []
        self.env = dict(os.environ)
        self.tmp = tempfile.mkdtemp(prefix="upswing-x11-")

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (SCREEN_W, SCREEN_H), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        ready, _, _ = select.select([read_end], [], [], DEADLINE)
        number = os.read(read_end, 32).decode().strip() if ready else ""
        os.close(read_end)
        check(number.isdigit(), "Xvfb did not report a display")
        self.env["DISPLAY"] = ":" + number
        for name in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"):
            self.env.pop(name, None)

    def start_window_manager(self):
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(wm)
        wait_for(lambda: self.x("wmctrl", "-m", check_rc=False).startswith("Name:"),
                 "openbox to manage the screen")

    def x(self, *command, check_rc=True):
        run = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=30)
        if check_rc and run.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command), run.stderr.strip()))
        return run.stdout

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


class Probe:
    """The probe program, run from a copy named `name` in a folder of its own."""

    def __init__(self, session, name="upswing-probe.bin"):
        self.session = session
        folder = os.path.join(session.tmp, "bin")
        os.makedirs(folder, exist_ok=True)
        self.path = os.path.join(folder, name)
        shutil.copy(session.tools.probe, self.path)
        self.dump = os.path.join(session.tmp, "page.bin")
        self.process = subprocess.Popen(
            [self.path, self.dump], env=session.env, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)
        session.processes.append(self.process)
        self.pending = b""
        self.window = None

    def lines(self, deadline):
        """Lines printed within `deadline` seconds (returns at end of output)."""
        out = []
        end = time.monotonic() + deadline
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                out.append(line.decode())
            left = end - time.monotonic()
            if left <= 0:
                return out
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if not ready:
                return out
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                return out
            self.pending += chunk

    def expect_lines(self, expected, what, deadline=DEADLINE):
        got = []
        end = time.monotonic() + deadline
        while len(got) < len(expected) and time.monotonic() < end:
            got += self.lines(min(0.2, end - time.monotonic()))
            if not self.alive() and b"\n" not in self.pending:
                got += self.lines(0)
                break
        check(got == expected, "%s: printed %r, expected %r" % (what, got, expected))

    def wait_ready(self):
        try:
            self.expect_lines(["ready"], "start-up", STARTUP_DEADLINE)
        except Failure as failure:
            if self.alive():
                raise
            raise Failure("%s; the probe ended with status %d, stderr %r" % (
                failure, self.process.returncode, self.process.stderr.read()))
        self.window = wait_for(self.find_window, "the probe's window")
        with open(self.dump, "rb") as f:
            self.page = f.read()
        check(len(self.page) == WIDTH * HEIGHT, "the page dump has the wrong size")
        check(max(self.page) < 16, "the probe drew colours beyond 15")

    def find_window(self):
        out = self.session.x("xdotool", "search", "--pid", str(self.process.pid),
                             check_rc=False)
        ids = out.split()
        return ids[0] if ids else None

    def geometry(self):
        info = self.session.x("xwininfo", "-id", self.window)
        get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return (get("Absolute upper-left X"), get("Absolute upper-left Y"),
                get("Width"), get("Height"))

    def alive(self):
        return self.process.poll() is None

    def finish(self):
        """Waits for the probe to end; its status and what it wrote to stderr."""
        try:
            self.process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            raise Failure("the probe did not end")
        return self.process.returncode, self.process.stderr.read().decode(errors="replace")


def capture(session, window, width, height):
    """The window's pixels as the X server holds them, rows of RGB triples."""
    raw = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"],
                         env=session.env, capture_output=True, timeout=30).stdout
    if len(raw) != width * height * 3:
        return None
    return raw


def pixel(raw, width, x, y):
    i = (y * width + x) * 3
    return tuple(raw[i:i + 3])


def with_marker(page):
    """The probe's page with the Space marker drawn on it."""
    out = bytearray(page)
    for y in range(MARKER[1], MARKER[3] + 1):
        out[y * WIDTH + MARKER[0]:y * WIDTH + MARKER[2] + 1] = bytes([14]) * (
            MARKER[2] - MARKER[0] + 1)
    return bytes(out)


def expected_window(page, marker_held=False):
    if marker_held:
        page = with_marker(page)
    return b"".join(bytes(PALETTE[index]) for index in page)


def expected_full_screen(page):
    """The page at twice its size on 1280 x 1024: black bars above and below."""
    bar = (SCREEN_H - 2 * HEIGHT) // 2
    black_row = bytes(BLACK) * SCREEN_W
    out = bytearray(black_row * bar)
    for y in range(HEIGHT):
        row = bytearray()
        for index in page[y * WIDTH:(y + 1) * WIDTH]:
            row += bytes(PALETTE[index]) * 2
        out += row * 2
    out += black_row * bar
    return bytes(out)


def mismatches(raw, expected, width, limit=5):
    found = []
    for i in range(0, len(expected), 3):
        if raw[i:i + 3] != expected[i:i + 3]:
            n = i // 3
            found.append("(%d, %d) %s instead of %s" % (n % width, n // width,
                                                         tuple(raw[i:i + 3]),
                                                         tuple(expected[i:i + 3])))
            if len(found) == limit:
                break
    return found


def expect_picture(session, window, expected, width, height, what):
    last = []

    def shows():
        raw = capture(session, window, width, height)
        if raw is None:
            last[:] = ["capture of %dx%d failed" % (width, height)]
            return False
        last[:] = mismatches(raw, expected, width)
        return not last

    try:
        wait_for(shows, what)
    except Failure:
        raise Failure("%s: %s" % (what, "; ".join(last)))


def expect_report_only(probe, expected_status=0):
    status, stderr = probe.finish()
    check(status == expected_status,
          "the probe ended with status %d, expected %d; stderr: %s" % (
              status, expected_status, stderr))
    check(stderr == "", "the probe wrote to stderr: %r" % stderr)


# --- Suites ------------------------------------------------------------------

def runtime_error_line(source):
    with open(source) as f:
        for number, line in enumerate(f, 1):
            if "SCREEN_RUNTIME_ERROR(" in line:
                return number
    raise Failure("no SCREEN_RUNTIME_ERROR call in " + source)


def suite_no_display(tools):
    line = runtime_error_line(tools.probe_source)
    report = ("\r\nAborting due to runtime error 1 (illegal function call) at line %d"
              " of probe::()\r\n\r\n" % line)
    session = Session(tools)
    try:
        base = {k: v for k, v in session.env.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER",
                             "XDG_RUNTIME_DIR")}
        # No desktop at all; a display name with no server behind it; and the
        # drivers that would "open" without showing anything to anybody.
        cases = [
            ("no DISPLAY", {}),
            ("a DISPLAY with no server", {"DISPLAY": ":%d" % free_display_number()}),
            ("SDL_VIDEODRIVER=offscreen", {"SDL_VIDEODRIVER": "offscreen"}),
            ("SDL_VIDEODRIVER=dummy", {"SDL_VIDEODRIVER": "dummy"}),
        ]
        for what, extra in cases:
            env = dict(base, **extra)
            run = subprocess.run([tools.probe], env=env, capture_output=True, timeout=30)
            check(run.returncode == 1, "%s: status %d, expected 1" % (what, run.returncode))
            check(run.stdout == b"", "%s: stdout %r, expected nothing" % (what, run.stdout))
            check(run.stderr.decode(errors="replace") == report,
                  "%s: stderr %r, expected %r" % (what, run.stderr, report))
            print("ok  %s: status 1, the report alone" % what)
    finally:
        session.close()


def free_display_number():
    for number in range(199, 150, -1):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and \
                not os.path.exists("/tmp/.X%d-lock" % number):
            return number
    raise Failure("no free display number")


def suite_window(tools):
    session = Session(tools)
    try:
        session.start_xvfb()
        probe = Probe(session, "upswing-probe.bin")
        probe.wait_ready()
        x = session.x

        # Caption: the file name without folder and last extension; the class.
        props = x("xprop", "-id", probe.window, "WM_NAME", "WM_CLASS")
        check('WM_NAME(STRING) = "upswing-probe"' in props, "caption: " + props)
        check('"org.upswing.Upswing", "org.upswing.Upswing"' in props, "class: " + props)
        left, top, width, height = probe.geometry()
        check((width, height) == (WIDTH, HEIGHT), "client area %dx%d" % (width, height))
        check((left, top) == ((SCREEN_W - WIDTH) // 2, (SCREEN_H - HEIGHT) // 2),
              "window at (%d, %d), not centred" % (left, top))
        print("ok  caption, class, 640 x 480 client area, centred")

        expect_picture(session, probe.window, expected_window(probe.page), WIDTH, HEIGHT,
                       "the drawn picture")
        raw = capture(session, probe.window, WIDTH, HEIGHT)
        for px, py, index in LANDMARKS:
            check(pixel(raw, WIDTH, px, py) == PALETTE[index],
                  "(%d, %d) is %s, expected colour %d" % (px, py, pixel(raw, WIDTH, px, py),
                                                         index))
        print("ok  the picture, pixel for pixel, with its palette colours")
        wait_for(lambda: "Icon (48 x 48)" in x("xprop", "-id", probe.window, "_NET_WM_ICON"),
                 "the window icon")
        print("ok  the window icon")

        x("xdotool", "windowfocus", "--sync", probe.window)
        # Held key: the marker while Space is down, gone when it is up.
        x("xdotool", "keydown", "space")
        expect_picture(session, probe.window, expected_window(probe.page, True), WIDTH, HEIGHT,
                       "the marker while Space is held")
        time.sleep(1.5)  # long enough for the server's auto-repeat to start
        x("xdotool", "keyup", "space")
        expect_picture(session, probe.window, expected_window(probe.page), WIDTH, HEIGHT,
                       "the marker gone once Space is up")
        spaces = probe.lines(0.5)
        check(len(spaces) >= 2 and set(spaces) == {"32"},
              "holding Space queued %r: expected one space a repeat" % spaces)
        print("ok  Space held shows the marker; auto-repeat queued %d spaces" % len(spaces))

        # Typed keys and what they queue.
        typed = [
            ("Escape", "27"), ("Return", "13"), ("KP_Enter", "13"), ("BackSpace", "8"),
            ("Tab", "9"), ("space", "32"), ("a", "97"), ("shift+a", "65"), ("7", "55"),
            ("ctrl+a", "1"), ("ctrl+z", "26"),
            ("Up", "255 72"), ("Down", "255 80"), ("Left", "255 75"), ("Right", "255 77"),
            ("Home", "255 71"), ("End", "255 79"), ("Prior", "255 73"), ("Next", "255 81"),
            ("Insert", "255 82"), ("Delete", "255 83"), ("F1", "255 59"), ("F10", "255 68"),
            ("F11", "255 87"), ("F12", "255 88"),
            ("shift_L", None), ("control_R", None),  # modifiers alone queue nothing
        ]
        x("xdotool", "key", "--delay", "30", *[key for key, _ in typed])
        probe.expect_lines([line for _, line in typed if line], "typed keys")
        print("ok  %d typed keys queued their codes" % len(typed))

        # Focus lost: every key released at once, and keys read released
        # while the window is unfocused.
        x("xdotool", "keydown", "space")
        expect_picture(session, probe.window, expected_window(probe.page, True), WIDTH, HEIGHT,
                       "the marker before focus leaves")
        root = re.search(r"Window id: (0x[0-9a-f]+)", x("xwininfo", "-root")).group(1)
        x("xdotool", "windowfocus", "--sync", root)
        expect_picture(session, probe.window, expected_window(probe.page), WIDTH, HEIGHT,
                       "the marker gone with the focus although Space is still down")
        x("xdotool", "keyup", "space")
        x("xdotool", "keydown", "space")
        time.sleep(0.3)
        expect_picture(session, probe.window, expected_window(probe.page), WIDTH, HEIGHT,
                       "no marker for a key pressed while unfocused")
        x("xdotool", "keyup", "space")
        x("xdotool", "windowfocus", "--sync", probe.window)
        probe.lines(0.3)  # spaces typed before focus left
        print("ok  focus lost releases the keys; unfocused keys read released")

        # The close button: one "255 k" key, the window stays.
        x(tools.close_request, probe.window)
        probe.expect_lines(["255 107"], "the close request")
        time.sleep(0.3)
        check(probe.alive() and probe.find_window() == probe.window,
              "the window closed on a close request")
        expect_picture(session, probe.window, expected_window(probe.page), WIDTH, HEIGHT,
                       "the picture after the close request")
        print("ok  the close button queues 255 k and the window stays")

        # The program's end closes the window.
        x("xdotool", "key", "q")
        probe.expect_lines(["113"], "q")
        expect_report_only(probe, 0)
        check(probe.find_window() is None, "the window outlived the program")
        print("ok  the window closes when the program ends")
    finally:
        session.close()


def suite_desktop(tools):
    session = Session(tools)
    try:
        session.start_xvfb()
        session.start_window_manager()
        probe = Probe(session, "upswing")
        probe.wait_ready()
        x = session.x
        wait_for(lambda: "_NET_FRAME_EXTENTS" in x("xprop", "-id", probe.window, check_rc=False),
                 "openbox to frame the window")
        x("xdotool", "windowactivate", "--sync", probe.window)
        expect_picture(session, probe.window, expected_window(probe.page), WIDTH, HEIGHT,
                       "the picture in a managed window")
        print("ok  the picture in openbox's frame")

        # Alt+F4: openbox turns it into a close request while our Alt is down.
        x("xdotool", "key", "alt+F4")
        time.sleep(0.5)
        queued = probe.lines(0.3)
        check(queued == [], "Alt+F4 queued %r" % queued)
        check(probe.alive() and probe.find_window() == probe.window, "Alt+F4 closed the window")
        print("ok  Alt+F4 neither closes nor queues")

        # The close button as the desktop sends it.
        x("wmctrl", "-i", "-c", probe.window)
        probe.expect_lines(["255 107"], "the close button")
        check(probe.alive(), "the close button ended the program")
        print("ok  the close button queues 255 k")

        # Alt+Enter: full screen, twice the size with black bars; and back.
        x("xdotool", "key", "alt+Return")
        wait_for(lambda: probe.geometry() == (0, 0, SCREEN_W, SCREEN_H), "full screen")
        expect_picture(session, probe.window, expected_full_screen(probe.page), SCREEN_W,
                       SCREEN_H, "the full-screen picture")
        print("ok  Alt+Enter: full screen at 2x with bars above and below")
        x("xdotool", "keydown", "space")
        expect_picture(session, probe.window,
                       expected_full_screen(with_marker(probe.page)),
                       SCREEN_W, SCREEN_H, "the marker in full screen")
        x("xdotool", "keyup", "space")
        probe.lines(0.3)
        x("xdotool", "key", "alt+Return")
        wait_for(lambda: probe.geometry()[2:] == (WIDTH, HEIGHT), "the window back")
        expect_picture(session, probe.window, expected_window(probe.page), WIDTH, HEIGHT,
                       "the picture back in the window")
        check(probe.lines(0.3) == [], "Alt+Enter queued a key")
        print("ok  Alt+Enter again: back to the 640 x 480 window, picture intact")

        # Minimised with Space held: released, and still released once back.
        x("xdotool", "keydown", "space")
        expect_picture(session, probe.window, expected_window(probe.page, True), WIDTH, HEIGHT,
                       "the marker before minimising")
        x("xdotool", "windowminimize", "--sync", probe.window)
        x("xdotool", "windowactivate", "--sync", probe.window)
        expect_picture(session, probe.window, expected_window(probe.page), WIDTH, HEIGHT,
                       "no marker after minimising, though Space is still down")
        x("xdotool", "keyup", "space")
        probe.lines(0.3)  # the spaces Space typed
        print("ok  minimising releases the held keys")

        x("xdotool", "key", "q")
        probe.expect_lines(["113"], "q")
        expect_report_only(probe, 0)
        print("ok  the program ends with status 0 under a window manager")
    finally:
        session.close()


def suite_display_lost(tools):
    session = Session(tools)
    try:
        session.start_xvfb()
        probe = Probe(session, "upswing")
        probe.wait_ready()
        xvfb = session.processes[0]
        xvfb.kill()
        xvfb.wait()
        gone = time.monotonic()
        status, stderr = probe.finish()
        took = time.monotonic() - gone
        check(status == 1, "status %d after the display went away, expected 1" % status)
        check(stderr == "the connection to the display was lost\n", "stderr: %r" % stderr)
        print("ok  the display went away: status 1 after %.0f ms" % (took * 1000))
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("suite", choices=["no_display", "window", "desktop", "display_lost"])
    parser.add_argument("--probe", required=True)
    parser.add_argument("--close-request", required=True)
    parser.add_argument("--probe-source", required=True)
    tools = parser.parse_args()
    suite = {"no_display": suite_no_display, "window": suite_window,
             "desktop": suite_desktop, "display_lost": suite_display_lost}[tools.suite]
    try:
        suite(tools)
    except Failure as failure:
        print("FAIL " + str(failure))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
