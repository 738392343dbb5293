#!/usr/bin/env python3
"""The window backend through a real X server: the probe program on the
shared harness's private Xvfb, typed at and held through XTest, looked at
through the X server.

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
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness import PALETTE, Desktop, Failure, check, rgb_of, scaled_2x, wait_until  # noqa: E402

WIDTH, HEIGHT = 640, 480
SCREEN_W, SCREEN_H = 1280, 1024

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


def wait_for(predicate, what, deadline=DEADLINE):
    return wait_until(predicate, deadline, 0.05, what)


class Probe:
    """The probe program, run from a copy named `name` in a folder of its own."""

    def __init__(self, desktop, probe, name="upswing-probe.bin"):
        self.desktop = desktop
        folder = os.path.join(desktop.tmp, "bin")
        os.makedirs(folder, exist_ok=True)
        self.path = os.path.join(folder, name)
        shutil.copy(probe, self.path)
        self.dump = os.path.join(desktop.tmp, "page.bin")
        self.process = desktop.spawn("probe", [self.path, self.dump], stdout=subprocess.PIPE)
        self.pending = b""
        self.window = None

    def lines(self, deadline):
        """Lines printed within `deadline` seconds (returns at end of output)."""
        out = []
        end = time.monotonic() + deadline
        stdout = self.process.popen.stdout
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                out.append(line.decode())
            left = end - time.monotonic()
            if left <= 0:
                return out
            ready, _, _ = select.select([stdout], [], [], left)
            if not ready:
                return out
            chunk = os.read(stdout.fileno(), 4096)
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
                failure, self.process.returncode, self.process.stderr()))
        self.window = wait_for(self.find_window, "the probe's window")
        with open(self.dump, "rb") as f:
            self.page = f.read()
        check(len(self.page) == WIDTH * HEIGHT, "the page dump has the wrong size")
        check(max(self.page) < 16, "the probe drew colours beyond 15")

    def find_window(self):
        ids = self.desktop.x.find_windows(pid=self.process.pid)
        return ids[0] if ids else None

    def geometry(self):
        return self.desktop.x.geometry(self.window)[:4]

    def alive(self):
        return self.process.alive()

    def finish(self):
        """Waits for the probe to end; its status and what it wrote to stderr."""
        if self.process.wait(DEADLINE) is None:
            raise Failure("the probe did not end")
        return self.process.returncode, self.process.stderr().decode(errors="replace")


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
    return rgb_of(page)


def expected_full_screen(page):
    """The page at twice its size on 1280 x 1024: black bars above and below."""
    return scaled_2x(rgb_of(page), WIDTH, HEIGHT, SCREEN_W, SCREEN_H)


def icon_sizes(cardinals):
    """The sizes of the pictures in a _NET_WM_ICON: width, height, pixels, ..."""
    sizes, i = [], 0
    while cardinals and i + 2 <= len(cardinals):
        width, height = cardinals[i], cardinals[i + 1]
        sizes.append((width, height))
        i += 2 + width * height
    return sizes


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
    base = {k: v for k, v in os.environ.items()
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


def free_display_number():
    for number in range(199, 150, -1):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and \
                not os.path.exists("/tmp/.X%d-lock" % number):
            return number
    raise Failure("no free display number")


def suite_window(tools):
    with Desktop() as desktop:
        x = desktop.x
        probe = Probe(desktop, tools.probe, "upswing-probe.bin")
        probe.wait_ready()
        window = probe.window
        page = probe.page

        # Caption: the file name without folder and last extension; the class.
        name = x.property(window, "WM_NAME")
        check(name == ("STRING", 8, b"upswing-probe"), "caption: %r" % (name,))
        wm_class = x.property(window, "WM_CLASS")
        check(wm_class == ("STRING", 8, b"org.upswing.Upswing\0org.upswing.Upswing\0"),
              "class: %r" % (wm_class,))
        left, top, width, height = probe.geometry()
        check((width, height) == (WIDTH, HEIGHT), "client area %dx%d" % (width, height))
        check((left, top) == ((SCREEN_W - WIDTH) // 2, (SCREEN_H - HEIGHT) // 2),
              "window at (%d, %d), not centred" % (left, top))
        print("ok  caption, class, 640 x 480 client area, centred")

        pic = desktop.wait_picture(window, expected_window(page), "the drawn picture", DEADLINE)
        for px, py, index in LANDMARKS:
            check(pic.at(px, py) == PALETTE[index],
                  "(%d, %d) is %s, expected colour %d" % (px, py, pic.at(px, py), index))
        print("ok  the picture, pixel for pixel, with its palette colours")
        wait_for(lambda: (48, 48) in icon_sizes(x.cardinals(window, "_NET_WM_ICON")),
                 "the window icon")
        print("ok  the window icon")

        x.focus(window)
        # Held key: the marker while Space is down, gone when it is up.
        x.down("space")
        desktop.wait_picture(window, expected_window(page, True),
                             "the marker while Space is held")
        time.sleep(1.5)  # long enough for the server's auto-repeat to start
        x.up("space")
        desktop.wait_picture(window, expected_window(page), "the marker gone once Space is up")
        spaces = probe.lines(0.5)
        check(len(spaces) >= 2 and set(spaces) == {"32"},
              "holding Space queued %r: expected one space a repeat" % spaces)
        print("ok  Space held shows the marker; auto-repeat queued %d spaces" % len(spaces))

        # Typed keys and what they queue.
        typed = [
            ("Escape", "27"), ("Return", "13"), ("KP_Enter", "13"), ("BackSpace", "8"),
            ("Tab", "9"), ("space", "32"), ("a", "97"), ("Shift_L+a", "65"), ("7", "55"),
            ("Control_L+a", "1"), ("Control_L+z", "26"),
            ("Up", "255 72"), ("Down", "255 80"), ("Left", "255 75"), ("Right", "255 77"),
            ("Home", "255 71"), ("End", "255 79"), ("Prior", "255 73"), ("Next", "255 81"),
            ("Insert", "255 82"), ("Delete", "255 83"), ("F1", "255 59"), ("F10", "255 68"),
            ("F11", "255 87"), ("F12", "255 88"),
            ("Shift_L", None), ("Control_R", None),  # modifiers alone queue nothing
        ]
        x.type([key for key, _ in typed])
        probe.expect_lines([line for _, line in typed if line], "typed keys")
        print("ok  %d typed keys queued their codes" % len(typed))

        # Focus lost: every key released at once, and keys read released
        # while the window is unfocused.
        x.down("space")
        desktop.wait_picture(window, expected_window(page, True),
                             "the marker before focus leaves")
        x.focus(x.root)
        desktop.wait_picture(window, expected_window(page),
                             "the marker gone with the focus although Space is still down")
        x.up("space")
        x.down("space")
        time.sleep(0.3)
        desktop.wait_picture(window, expected_window(page),
                             "no marker for a key pressed while unfocused")
        x.up("space")
        x.focus(window)
        probe.lines(0.3)  # spaces typed before focus left
        print("ok  focus lost releases the keys; unfocused keys read released")

        # The close button: one "255 k" key, the window stays.
        x.delete(window)
        probe.expect_lines(["255 107"], "the close request")
        time.sleep(0.3)
        check(probe.alive() and probe.find_window() == window,
              "the window closed on a close request")
        desktop.wait_picture(window, expected_window(page), "the picture after the close request")
        print("ok  the close button queues 255 k and the window stays")

        # The program's end closes the window.
        x.press("q")
        probe.expect_lines(["113"], "q")
        expect_report_only(probe, 0)
        check(probe.find_window() is None, "the window outlived the program")
        print("ok  the window closes when the program ends")


def suite_desktop(tools):
    with Desktop(wm=True) as desktop:
        x = desktop.x
        probe = Probe(desktop, tools.probe, "upswing")
        probe.wait_ready()
        window = probe.window
        page = probe.page
        wait_for(lambda: x.property(window, "_NET_FRAME_EXTENTS"), "openbox to frame the window")
        x.activate(window)
        x.wait_active(window, DEADLINE)
        desktop.wait_picture(window, expected_window(page), "the picture in a managed window")
        print("ok  the picture in openbox's frame")

        # Alt+F4: openbox turns it into a close request while our Alt is down.
        x.press("Alt_L+F4")
        time.sleep(0.5)
        queued = probe.lines(0.3)
        check(queued == [], "Alt+F4 queued %r" % queued)
        check(probe.alive() and probe.find_window() == window, "Alt+F4 closed the window")
        print("ok  Alt+F4 neither closes nor queues")

        # The close button as the desktop sends it.
        x.net_close(window)
        probe.expect_lines(["255 107"], "the close button")
        check(probe.alive(), "the close button ended the program")
        print("ok  the close button queues 255 k")

        # Alt+Enter: full screen, twice the size with black bars; and back.
        x.press("Alt_L+Return")
        wait_for(lambda: probe.geometry() == (0, 0, SCREEN_W, SCREEN_H), "full screen")
        desktop.wait_picture(window, expected_full_screen(page), "the full-screen picture")
        print("ok  Alt+Enter: full screen at 2x with bars above and below")
        x.down("space")
        desktop.wait_picture(window, expected_full_screen(with_marker(page)),
                             "the marker in full screen")
        x.up("space")
        probe.lines(0.3)
        x.press("Alt_L+Return")
        wait_for(lambda: probe.geometry()[2:] == (WIDTH, HEIGHT), "the window back")
        desktop.wait_picture(window, expected_window(page), "the picture back in the window")
        check(probe.lines(0.3) == [], "Alt+Enter queued a key")
        print("ok  Alt+Enter again: back to the 640 x 480 window, picture intact")

        # Minimised with Space held: released, and still released once back.
        x.down("space")
        desktop.wait_picture(window, expected_window(page, True),
                             "the marker before minimising")
        x.iconify(window)
        wait_for(lambda: not x.geometry(window)[4], "the window to be minimised")
        x.activate(window)
        x.wait_active(window, DEADLINE)
        desktop.wait_picture(window, expected_window(page),
                             "no marker after minimising, though Space is still down")
        x.up("space")
        probe.lines(0.3)  # the spaces Space typed
        print("ok  minimising releases the held keys")

        x.press("q")
        probe.expect_lines(["113"], "q")
        expect_report_only(probe, 0)
        print("ok  the program ends with status 0 under a window manager")


def suite_display_lost(tools):
    with Desktop() as desktop:
        probe = Probe(desktop, tools.probe, "upswing")
        probe.wait_ready()
        desktop.xvfb.kill()
        desktop.xvfb.wait(DEADLINE)
        gone = time.monotonic()
        status, stderr = probe.finish()
        took = time.monotonic() - gone
        check(status == 1, "status %d after the display went away, expected 1" % status)
        check(stderr == "the connection to the display was lost\n", "stderr: %r" % stderr)
        print("ok  the display went away: status 1 after %.0f ms" % (took * 1000))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("suite", choices=["no_display", "window", "desktop", "display_lost"])
    parser.add_argument("--probe", required=True)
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
