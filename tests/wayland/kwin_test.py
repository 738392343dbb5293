#!/usr/bin/env python3
"""The Wayland display on KDE's KWin (tools/harness/kwin.py): nested in the
tests' own Xvfb, the QPainter compositor, at the scales players set in its
display settings. At 1.25, 1.5 and 1.75 KWin offers fractional scaling
(wp_fractional_scale_v1 with wp_viewporter), so the window sizes itself as
the whole multiple of the picture nearest the scale: 1 at 100 % and 125 %,
2 at 150 %, 175 % and 200 %.

One run at SCALE checks:
  - the probe's picture (probe.cpp) exact on KWin's output, every game
    pixel a k x k block of its colour;
  - Alt+Enter: the whole output, the picture the largest whole multiple
    that fits it, centred on black; Alt+Enter again: the window as before,
    at k again; twice;
  - nothing on stderr, no GL, EGL or Vulkan library.
"""
import argparse
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools"))
sys.path.insert(0, here)
from harness import Desktop, log, placed, run_test  # noqa: E402
from harness.kwin import KWin  # noqa: E402
from wayland_test import DEADLINE, HEIGHT, WIDTH, Probe, wait_output  # noqa: E402

# scale -> (the output in KWin's units, the window's whole multiple). Each
# output is about 1400 x 1100 device pixels, a whole number of them in each
# direction, so that full screen shows the picture at 2.
SCALES = {
    "1": ((1400, 1100), 1),
    "1.25": ((1120, 880), 1),
    "1.5": ((936, 736), 2),
    "1.75": ((800, 628), 2),
    "2": ((700, 552), 2),
}


def run(args):
    size, k = SCALES[args.scale]
    screen = (round(size[0] * float(args.scale)) + 8, round(size[1] * float(args.scale)))
    with Desktop(screen=screen, prefix="upswing-kwin-") as desktop:
        kwin = KWin(desktop, scale=args.scale, size=size)
        probe = Probe(desktop, kwin, args.probe)
        at = kwin.locate(probe.rgb(), DEADLINE, scale=k, what="the probe's picture")
        log("window picture at %s on %d x %d" % (at, kwin.width, kwin.height))
        probe.check_quiet()
        for round_trip in (1, 2):
            desktop.x.press("Alt_L+Return")
            wait_output(kwin, placed(probe.rgb(), WIDTH, HEIGHT, kwin.width, kwin.height),
                        "full screen (%d)" % round_trip)
            desktop.x.press("Alt_L+Return")
            kwin.locate(probe.rgb(), DEADLINE, scale=k, what="the window again (%d)" % round_trip)
        probe.expect_lines([], "Alt+Enter queues nothing")
        probe.check_quiet()
        probe.quit()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--scale", default="1", choices=sorted(SCALES))
    args = parser.parse_args()
    run_test("KWin at scale %s" % args.scale, lambda: run(args))


if __name__ == "__main__":
    main()
