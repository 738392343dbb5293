#!/usr/bin/env python3
"""The desktop backend's window beyond the contract suite (tests/contract),
which plays everything every backend shows alike: here, what only a desktop
window has, through the contract's probe on the shared harness's private
Xvfb.

Suites (one CTest test each):
  window      no window manager: the class, the 640 x 480 client area
              centred, the icon, and the server's auto-repeat queuing one key
              a repeat;
  layouts     keyboards set up before the start (Caps Lock and Esc swapped,
              Space given another keysym, German and French layouts): held
              keys by their physical key, typed keys the layout's;
  display_lost  the X server killed under the running probe: it ends at once
              with status 1 rather than hanging.

Every wait polls until the expected state or a generous deadline, so a slow
machine makes the test slower, not red. Everything started is stopped again.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from harness import Desktop, Failure, check, wait_until  # noqa: E402

WIDTH, HEIGHT = 640, 480
SCREEN_W, SCREEN_H = 1280, 1024
GATE = "Shift_R"  # held while the probe takes its queue (tests/contract/probe.h)
DEADLINE = 10.0  # seconds any single expected change may take
STARTUP_DEADLINE = 30.0  # a sanitized probe on a loaded machine starts slowly


def wait_for(predicate, what, deadline=DEADLINE):
    return wait_until(predicate, deadline, 0.05, what)


class Probe:
    """The contract's probe, which prints each key it takes on a line."""

    def __init__(self, desktop, probe):
        self.desktop = desktop
        self.process = desktop.spawn("probe", [probe], stdout=subprocess.PIPE)
        self.window = wait_for(self.find_window, "the probe's window", STARTUP_DEADLINE)

    def lines(self, deadline):
        return self.process.lines(deadline)

    def take(self, x):
        """The keys the probe takes while the gate is held."""
        x.down(GATE)
        taken = self.lines(1.0)
        x.up(GATE)
        return taken

    def find_window(self):
        if not self.process.alive():
            raise Failure("the probe ended with status %s, stderr %r" % (
                self.process.returncode, self.process.stderr()))
        ids = self.desktop.x.find_windows(pid=self.process.pid)
        return ids[0] if ids else None

    def finish(self):
        """Waits for the probe to end; its status and what it wrote to stderr."""
        if self.process.wait(DEADLINE) is None:
            raise Failure("the probe did not end")
        return self.process.returncode, self.process.stderr().decode(errors="replace")


def icon_sizes(cardinals):
    """The sizes of the pictures in a _NET_WM_ICON: width, height, pixels, ..."""
    sizes, i = [], 0
    while cardinals and i + 2 <= len(cardinals):
        width, height = cardinals[i], cardinals[i + 1]
        sizes.append((width, height))
        i += 2 + width * height
    return sizes


# --- Suites ------------------------------------------------------------------

def suite_window(tools):
    with Desktop() as desktop:
        x = desktop.x
        probe = Probe(desktop, tools.probe)
        window = probe.window
        wm_class = x.property(window, "WM_CLASS")
        check(wm_class == ("STRING", 8, b"org.upswing.Upswing\0org.upswing.Upswing\0"),
              "class: %r" % (wm_class,))
        left, top, width, height = x.geometry(window)[:4]
        check((width, height) == (WIDTH, HEIGHT), "client area %dx%d" % (width, height))
        check((left, top) == ((SCREEN_W - WIDTH) // 2, (SCREEN_H - HEIGHT) // 2),
              "window at (%d, %d), not centred" % (left, top))
        print("ok  class, 640 x 480 client area, centred")
        wait_for(lambda: (48, 48) in icon_sizes(x.cardinals(window, "_NET_WM_ICON")),
                 "the window icon")
        print("ok  the window icon")

        x.focus(window)
        x.down("space")
        time.sleep(1.5)  # long enough for the server's auto-repeat to start
        x.up("space")
        spaces = probe.take(x)
        check(len(spaces) >= 2 and set(spaces) == {"32"},
              "holding Space queued %r: expected one space a repeat" % spaces)
        print("ok  auto-repeat queued %d spaces" % len(spaces))

        x.type(["q"])
        check(probe.take(x) == ["113"], "q taken")
        status, stderr = probe.finish()
        check((status, stderr) == (0, ""), "the probe ended with %d, stderr %r" % (status, stderr))


# Keyboards set up before the start as players set them: (what, commands,
# [(X keycode tapped, the keys it queues)], X keycodes that must hold their
# physical key, the keycode that types q there). X keycodes are the kernel's
# codes + 8: 9 Esc, 66 Caps Lock, 65 Space, 29 the US Y, 52 the US Z, 20 the
# US minus, 24 the US Q, 38 the US A, 10 the US 1. (The harness's keysym
# lookup keeps the layout it connected with, so keys go by keycode here.)
LAYOUTS = [
    ("caps:swapescape", [["setxkbmap", "-option", "caps:swapescape"]],
     [(66, ["27"]), (9, [])], [9], 24),
    ("Space typing Control_L", [["xmodmap", "-e", "keycode 65 = Control_L"]], [(65, [])], [65],
     24),
    ("de", [["setxkbmap", "de"]], [(29, ["122"]), (52, ["121"]), (20, ["225"])], [65], 24),
    ("fr", [["setxkbmap", "fr"]], [(24, ["97"]), (10, ["38"])], [], 38),
]


def held_shown(x, window, keycode):
    """Whether the probe's panel shows the key of this X keycode held (its
    scan code is the kernel's code for the main block)."""
    code = keycode - 8
    pic = x.grab(window, 512 + (code % 16) * 8, 336 + (code // 16) * 8, 1, 1)
    return pic is not None and pic.at(0, 0) == (255, 255, 255)


def suite_layouts(tools):
    with Desktop() as desktop:
        x = desktop.x
        for what, commands, taps, held, q in LAYOUTS:
            subprocess.run(["setxkbmap", "-layout", "us", "-option", ""], env=desktop.env,
                           check=True, timeout=10)
            for command in commands:
                subprocess.run(command, env=desktop.env, check=True, timeout=10)
            probe = Probe(desktop, tools.probe)
            x.focus(probe.window)
            for keycode, keys in taps:
                x.press("#%d" % keycode)
                taken = probe.take(x)
                check(taken == keys, "%s: keycode %d queued %r, expected %r" % (
                    what, keycode, taken, keys))
            for keycode in held:
                x.down("#%d" % keycode)
                wait_for(lambda: held_shown(x, probe.window, keycode),
                         "%s: keycode %d held as its physical key" % (what, keycode))
                x.up("#%d" % keycode)
                wait_for(lambda: not held_shown(x, probe.window, keycode),
                         "%s: keycode %d let go of" % (what, keycode))
                probe.take(x)  # what it typed, if the layout types anything there
            x.press("#%d" % q)
            check(probe.take(x) == ["113"], "%s: q taken" % what)
            status, stderr = probe.finish()
            check((status, stderr) == (0, ""), "%s: the probe ended with %d, stderr %r" % (
                what, status, stderr))
            print("ok  %s: physical keys held, the layout's keys typed" % what)


def suite_display_lost(tools):
    with Desktop() as desktop:
        probe = Probe(desktop, tools.probe)
        # The icon comes once the first picture is up: the probe is running.
        wait_for(lambda: desktop.x.cardinals(probe.window, "_NET_WM_ICON"), "the window icon")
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
    parser.add_argument("suite", choices=["window", "layouts", "display_lost"])
    parser.add_argument("--probe", required=True)
    tools = parser.parse_args()
    suite = {"window": suite_window, "layouts": suite_layouts,
             "display_lost": suite_display_lost}[tools.suite]
    try:
        suite(tools)
    except Failure as failure:
        print("FAIL " + str(failure))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
