#!/usr/bin/env python3
"""CPU of a program on Wayland, shown and minimised, side by side in one run:
the game idle on its title, and the Wayland probe redrawing a row every
pass (a picture that never settles), each windowed and then minimised
through our own title bar's box.

    bench/wayland/minimised.py PROGRAM --probe PROBE [--before OTHER] [--probe-before P]
                               [--seconds N]

weston 10 nested in a private Xvfb (its X11 backend, the pixman renderer,
output scale 1), its output just the window's size, so the window and its
bar stand at the corner. CPU is the process's user + system time from
/proc over N seconds (3 by default), as a share of one core. --before and
--probe-before are the same programs of another build (before a change),
measured in the same run. Not a test; prints figures.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from harness import Desktop, check, wait_until  # noqa: E402
from harness.weston import Weston  # noqa: E402

WIDTH, HEIGHT = 640, 480
TITLE_BAR = 24  # our own title bar above the picture (weston draws none)
MINIMISE_BOX = (WIDTH - 80, TITLE_BAR // 2)  # its middle, on the output
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def share(pid, seconds):
    """Per cent of one core the process used over the next `seconds`."""
    before, started = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - before) / (time.monotonic() - started)


def measure(argv, seconds):
    """(windowed %, minimised %) of the program argv on a fresh weston."""
    with Desktop(screen=(WIDTH + 8, HEIGHT + TITLE_BAR), prefix="upswing-bench-") as desktop:
        weston = Weston(desktop, scale=1, size=(WIDTH, HEIGHT + TITLE_BAR))
        program = desktop.spawn("program", [a.replace("{tmp}", desktop.tmp) for a in argv],
                                env=weston.env)

        def bar_drawn():
            check(program.alive(), "the program runs (%r)" % program.stderr()[-300:])
            return weston.grab(0, 0, 1, 1).at(0, 0) != (0x20, 0x30, 0x40)

        wait_until(bar_drawn, 15, 0.05, "the window on the output")
        time.sleep(1)  # settled
        windowed = share(program.pid, seconds)
        desktop.x.click(*MINIMISE_BOX)
        desktop.x.motion(WIDTH + 4, 0)
        wait_until(lambda: weston.grab(0, 0, 1, 1).at(0, 0) == (0x20, 0x30, 0x40), 10, 0.05,
                   "the window gone from the output")
        time.sleep(0.5)
        minimised = share(program.pid, seconds)
        check(program.alive(), "the minimised program goes on")
        return windowed, minimised


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--before", help="the program of another build, measured beside it")
    parser.add_argument("--probe-before", help="the probe of another build")
    parser.add_argument("--seconds", type=float, default=3)
    args = parser.parse_args()
    cases = [("game, idle title", args.program, [args.program])]
    if args.before:
        cases.append(("game, idle title (before)", args.before, [args.before]))
    cases.append(("probe, redrawing", args.probe, [args.probe, "{tmp}/page", "--animate"]))
    if args.probe_before:
        cases.append(("probe, redrawing (before)", args.probe_before,
                      [args.probe_before, "{tmp}/page", "--animate"]))
    print("| program (%g s each, %% of one core) | windowed | minimised |" % args.seconds)
    print("|---|---|---|")
    for what, _, argv in cases:
        windowed, minimised = measure(argv, args.seconds)
        print("| %s | %.1f | %.1f |" % (what, windowed, minimised), flush=True)


if __name__ == "__main__":
    main()
