#!/usr/bin/env python3
"""The Wayland display on GNOME's mutter (tools/harness/mutter.py), nested
in the tests' own Xvfb with one dummy monitor at scale SCALE. mutter offers
no xdg-decoration, so the window draws its own title bar there.

One run checks:
  - the probe's picture (probe.cpp) exact in whole blocks of SCALE device
    pixels, our title bar above it exact with the focus's colours;
  - Alt+Enter: the whole output, the picture the largest whole multiple
    that fits it, centred on black; Alt+Enter again: the window as before;
  - the bar's maximise box (the player's own maximise): full screen, the
    bar's arrow gone with the bar though the pointer did not move; Alt+Enter
    back to the window;
  - nothing on stderr, no GL, EGL or Vulkan library.
"""
import argparse
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools"))
sys.path.insert(0, here)
from harness import Desktop, check, log, placed, run_test, wait_until  # noqa: E402
from harness.mutter import Mutter  # noqa: E402
from wayland_test import (ACTIVE, BAR, BOX, DEADLINE, HEIGHT, WIDTH, Probe,  # noqa: E402
                          expected_bar, title_bar, wait_output)

OUTPUT = (1400, 1100)  # device pixels: full screen shows the picture at 2


def run(args):
    k = args.scale
    with Desktop(screen=(OUTPUT[0] + 8, OUTPUT[1]), prefix="upswing-mutter-") as desktop:
        mutter = Mutter(desktop, scale=k, size=OUTPUT)
        probe = Probe(desktop, mutter, args.probe)
        at = mutter.locate(probe.rgb(), DEADLINE, what="the probe's picture")
        log("window picture at %s" % (at,))
        wait_until(lambda: title_bar(mutter, at) == expected_bar(ACTIVE, "wayland_probe"),
                   DEADLINE, 0.05, "our title bar with the focus: the caption and the boxes")
        full = placed(probe.rgb(), WIDTH, HEIGHT, mutter.width, mutter.height)
        desktop.x.press("Alt_L+Return")
        wait_output(mutter, full, "full screen")
        desktop.x.press("Alt_L+Return")
        check(mutter.locate(probe.rgb(), DEADLINE, what="the window again") == at,
              "the window back where it was")
        desktop.x.click(at[0] + (WIDTH - BOX - BOX // 2) * k, at[1] - BAR // 2 * k)
        # The pointer stays where the box was, over the picture now: the bar's
        # arrow goes with the bar.
        wait_output(mutter, full, "the maximise box: full screen, no arrow")
        desktop.x.press("Alt_L+Return")
        desktop.x.motion(mutter.width // 2, mutter.height - 1)  # the bar's arrow off the picture
        mutter.locate(probe.rgb(), DEADLINE, what="the window after the maximise box")
        probe.expect_lines([], "full screen and back queue nothing")
        probe.check_quiet()
        probe.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--scale", type=int, default=1, choices=(1, 2))
    args = parser.parse_args()
    run_test("mutter at scale %d" % args.scale, lambda: run(args))


if __name__ == "__main__":
    main()
