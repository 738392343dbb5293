#!/usr/bin/env python3
"""The game on Wayland against the same game on X11, side by side in one run:
exec -> title (the first moment the title's middle text row reaches the
screen exactly), resident memory on the title, and every GPU library mapped.

    bench/wayland/run.py PROGRAM [--starts N] [--x11 OTHER]

Wayland is weston 10 nested in a private Xvfb (its X11 backend, the pixman
renderer, output scale 1), its output just the window's size; X11 is a
private Xvfb alone. The screen is read back through the X server as fast as
it answers, one row: on X11 the window's, on Wayland the same row of weston's
output (the window's size, the window at its corner), one start on each in
turn. Not a test; prints figures and the goals (Wayland's exec -> title at
most 1.5 x X11's, 8 MB resident, no GL, EGL or Vulkan library) marked met or
not, and the shared libraries each maps. bench/README.md says more.
"""
import argparse
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from harness import Desktop, check  # noqa: E402
from harness.weston import Weston  # noqa: E402

WIDTH, HEIGHT = 640, 480
TITLE_BAR = 24  # our own title bar above the picture (weston draws none)
ROW = 27 * 8 + 3  # a row through "UPSWING" (text row 28)
GPU = re.compile(r"/(libEGL|libGL|libGLX|libGLES|libgbm|libvulkan|libdrm)[^/]*\.so|/dri/")
SHARED = re.compile(r"/[^ /\n]+\.so(\.[0-9.]+)?$", re.M)


def first_picture(desktop, grab_row, process, reference, timeout=15):
    """Milliseconds from exec until grab_row() returns `reference` (bytes)."""
    started = process.started
    while True:
        row = grab_row()
        if row is not None and row == reference:
            return (time.monotonic() - started) * 1000
        check(process.alive(), "the program is running (stderr %r)" % process.stderr()[-300:])
        check(time.monotonic() - started < timeout, "the title within %d s" % timeout)


def gpu_libraries(pid):
    with open("/proc/%d/maps" % pid) as f:
        return sorted({m.group(0) for m in GPU.finditer(f.read())})


def libraries(pid):
    """The shared libraries the process has mapped, by file name."""
    with open("/proc/%d/maps" % pid) as f:
        return sorted({os.path.basename(m.group(0)) for m in SHARED.finditer(f.read())})


def start(program, world, reference=None):
    """One start: (exec -> title ms, RSS kB, GPU libraries, libraries), and
    the title's row as X11 showed it (bytes), which Wayland's output must hold."""
    if world == "wayland":
        desktop = Desktop(screen=(WIDTH + 8, HEIGHT + TITLE_BAR), prefix="upswing-bench-")
        desktop.start()
        weston = Weston(desktop, scale=1, size=(WIDTH, HEIGHT + TITLE_BAR))
        env = weston.env

        def grab_row():
            # The output is the window's size, so weston puts the window
            # at its top-left corner: the row is where it is on X11, below
            # the title bar. (A whole-output grab would take 10 ms.)
            pic = desktop.x.grab(weston.window, 0, TITLE_BAR + ROW, WIDTH, 1)
            return pic.rgb if pic else None
    else:
        desktop = Desktop(screen=(1280, 1024), prefix="upswing-bench-")
        desktop.start()
        env = desktop.env
        found = {}

        def grab_row():
            if "window" not in found:
                windows = [w for w in desktop.x.find_windows(pid=game.pid)
                           if (desktop.x.geometry(w) or (0,) * 5)[4]]
                if not windows:
                    return None
                found["window"] = windows[0]
            pic = desktop.x.grab(found["window"], 0, ROW, WIDTH, 1)
            return pic.rgb if pic else None
    try:
        game = desktop.spawn("game", [program], env=env)
        if reference is None:
            # The first run on X11 reads the row once the title has settled.
            time.sleep(3)
            reference = grab_row()
            check(reference and len(set(reference)) > 1, "the title's row is on the screen")
            game.stop()
            found.clear()
            game = desktop.spawn("game", [program], env=env)
        ms = first_picture(desktop, grab_row, game, reference)
        time.sleep(1)  # settled on the title
        return (ms, game.rss_kb(), gpu_libraries(game.pid), libraries(game.pid)), reference
    finally:
        desktop.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--starts", type=int, default=10)
    parser.add_argument("--x11", help="the program to run on X11 instead (the same by default)")
    args = parser.parse_args()
    results = {"x11": [], "wayland": []}
    reference = None
    # One start on each in turn, so that a change in the machine's load
    # falls on both alike.
    for _ in range(args.starts):
        run, reference = start(args.x11 or args.program, "x11", reference)
        results["x11"].append(run)
        results["wayland"].append(start(args.program, "wayland", reference)[0])
    title = {w: statistics.median(r[0] for r in runs) for w, runs in results.items()}
    rss = {w: statistics.median(r[1] for r in runs) / 1024 for w, runs in results.items()}
    gpu = {w: sorted({lib for r in runs for lib in r[2]}) for w, runs in results.items()}
    mapped = {w: runs[-1][3] for w, runs in results.items()}

    def row(what, x11, wayland, goal, met):
        print("| %s | %s | %s | %s | %s |" % (what, x11, wayland, goal, "met" if met else "NOT met"))

    print("| figure (%d starts each) | X11 | Wayland | goal | goal met |" % args.starts)
    print("|---|---|---|---|---|")
    row("exec -> title, median ms", "%.1f" % title["x11"], "%.1f" % title["wayland"],
        "Wayland <= 1.5 x X11 (%.2f x)" % (title["wayland"] / title["x11"]),
        title["wayland"] <= 1.5 * title["x11"])
    row("  max ms", "%.1f" % max(r[0] for r in results["x11"]),
        "%.1f" % max(r[0] for r in results["wayland"]), "", True)
    row("resident on the title, median MB", "%.1f" % rss["x11"], "%.1f" % rss["wayland"],
        "Wayland <= 8 MB", rss["wayland"] <= 8)
    row("GL / EGL / Vulkan libraries mapped", ", ".join(gpu["x11"]) or "none",
        ", ".join(gpu["wayland"]) or "none", "none on Wayland", not gpu["wayland"])
    row("shared libraries mapped", len(mapped["x11"]), len(mapped["wayland"]), "", True)
    for world in ("x11", "wayland"):
        print("\n%s maps: %s" % (world, " ".join(mapped[world])))


if __name__ == "__main__":
    main()
