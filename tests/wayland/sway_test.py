#!/usr/bin/env python3
"""The Wayland display on a second compositor: sway headless (wlroots, the
pixman renderer, no GPU, tools/harness/sway.py), which offers what weston
does not: it draws the title bar itself (xdg-decoration) and tells through
its IPC what it made of the window. The probe (probe.cpp) on it, its
WAYLAND_DEBUG=client log read, the output read back with grim.

One run at output scale SCALE checks:
  - the compositor's decorations: set_mode(server side) answered by
    configure(server side), buffers of the picture's size alone (no title
    bar of ours), the picture at the top left of sway's window geometry;
  - the picture exact on the output in whole blocks of SCALE pixels;
  - the idle inhibitor: created for the surface, and sway's tree showing the
    window inhibiting idle;
  - full screen (asked through sway: headless sway has no keyboard the
    probe could take Alt+Enter from): the picture at the largest whole scale
    centred on black over the whole output, and the window back as before,
    twice;
  - a keyboard that comes after the window opened (headless sway starts
    with none; wtype's virtual keyboard comes and goes with each run) is
    used: Esc typed through it, twice;
  - sway's close (swaymsg kill) queuing the close key and closing nothing;
  - nothing on stderr but the protocol log, no GL, EGL or Vulkan library.

With --tiling, sway tiles the window from the start (a for_window rule):
  - the window takes its tile, the picture the largest whole multiple that
    fits it, centred on black, exact over the whole tile;
  - floating enable: the window of its own size, the picture at SCALE;
    floating disable: the tile again (a tiled window is no full screen);
  - full screen from the tile and back to the tile, twice.

With --workspace, the probe redrawing a row every pass (--animate):
  - shown, its picture goes up; on another workspace it commits nothing;
  - back on its workspace it goes up again, the picture exact.
"""
import argparse
import os
import re
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools"))
sys.path.insert(0, here)
from harness import Failure, check, log, placed, run_test, wait_until  # noqa: E402
from harness.sway import Sway, can_start  # noqa: E402
from wayland_test import DEADLINE, GPU_LIBRARIES, HEIGHT, WIDTH, Probe  # noqa: E402

# The output, in the compositor's units, each scale is tried at (full
# screen then shows the picture at 2 x 2 device pixels a game pixel).
OUTPUTS = {1: (1280, 1024), 2: (800, 600)}

SERVER_SIDE = 2  # zxdg_toplevel_decoration_v1's mode
# A line of libwayland's protocol log: "[1234.567]  -> object@id.request(...)".
LOG_LINE = re.compile(r"^\[\s*\d+\.\d+\] ")


def log_text(probe):
    return probe.process.stderr().decode(errors="replace")


def check_decorations(sway, probe, text, at):
    """sway draws the title bar: the mode asked for and granted, our buffers
    the picture alone, the picture where sway says the window's content is."""
    asked = re.findall(r"-> (zxdg_toplevel_decoration_v1@\d+)\.set_mode\((\d+)\)", text)
    check(asked == [(asked[0][0], str(SERVER_SIDE))] if asked else False,
          "the server-side mode asked for once (%r)" % asked)
    granted = re.findall(re.escape(asked[0][0]) + r"\.configure\((\d+)\)", text)
    check(granted and granted[-1] == str(SERVER_SIDE),
          "sway answers with the server-side mode (%r)" % granted)
    sizes = set(re.findall(r"new id wl_buffer@\d+, \d+, (\d+), (\d+),", text))
    k = sway.scale
    check(sizes == {(str(WIDTH * k), str(HEIGHT * k))},
          "buffers of the picture alone, %d x %d (%r)" % (WIDTH * k, HEIGHT * k, sizes))
    view = one_view(sway)
    geometry, rect, content = view["geometry"], view["rect"], view["window_rect"]
    check((geometry["width"], geometry["height"]) == (WIDTH, HEIGHT),
          "sway's window geometry is the picture (%r)" % geometry)
    check(view["deco_rect"]["height"] > 0, "sway draws a title bar (%r)" % view["deco_rect"])
    top_left = ((rect["x"] + content["x"]) * k, (rect["y"] + content["y"]) * k)
    check(at[:2] == top_left, "the picture at the window's top left %r (at %r)" % (top_left, at))


def one_view(sway):
    views = sway.views()
    check(len(views) == 1, "one window in sway's tree (%d)" % len(views))
    return views[0]


def check_idle_inhibited(sway, text):
    check(re.search(r"-> zwp_idle_inhibit_manager_v1@\d+\.create_inhibitor\(", text),
          "an idle inhibitor is created")
    view = wait_until(lambda: (lambda v: v if v.get("inhibit_idle") else None)(one_view(sway)),
                      DEADLINE, 0.05, "sway's tree showing the window inhibiting idle")
    check(view["idle_inhibitors"]["application"] == "enabled",
          "the inhibitor is the application's (%r)" % view["idle_inhibitors"])


def wait_full_screen(sway, probe, what):
    expected = placed(probe.rgb(), WIDTH, HEIGHT, sway.width, sway.height)
    try:
        wait_until(lambda: sway.grab().rgb == expected, DEADLINE, 0.05, what)
    except Failure:
        path = sway.grab().save(sway.tmp, "output")
        raise Failure(f"{what}: the output is not the picture centred on black ({path})")


def check_quiet(probe):
    """Nothing on stderr but the protocol log; no GPU library mapped."""
    other = [line for line in log_text(probe).splitlines() if not LOG_LINE.match(line)]
    check(not other, "stderr has only the protocol log (%r)" % other[:5])
    with open("/proc/%d/maps" % probe.process.pid, "rb") as f:
        gpu = sorted({m.group(0) for m in GPU_LIBRARIES.finditer(f.read())})
    check(not gpu, "no GL, EGL or Vulkan library mapped (%r)" % gpu)


def run(args):
    with Sway(size=OUTPUTS[args.scale], scale=args.scale, prefix="upswing-sway-") as sway:
        probe = Probe(sway, sway, args.probe, env=dict(sway.env, WAYLAND_DEBUG="client"))
        at = sway.locate(probe.rgb(), DEADLINE, what="the probe's picture")
        log("window picture at %s" % (at,))
        check_decorations(sway, probe, log_text(probe), at)
        check_idle_inhibited(sway, log_text(probe))
        for round_trip in (1, 2):
            sway.command("fullscreen enable")
            wait_full_screen(sway, probe, "full screen (%d)" % round_trip)
            check(one_view(sway)["inhibit_idle"], "full screen still inhibits idle")
            sway.command("fullscreen disable")
            back = sway.locate(probe.rgb(), DEADLINE, what="the window again")
            check(back == at, "the window's picture back where it was (%r, not %r)" % (back, at))
        # wtype's keymap holds the keys it types, in turn from evdev code 1:
        # its first key, typed alone, is Esc's physical key with Esc's keysym.
        for round_trip in (1, 2):
            before = len(log_text(probe))
            keyboard = sway.keyboard()
            wait_until(lambda: re.search(r"wl_keyboard@\d+\.enter\(", log_text(probe)[before:]),
                       DEADLINE, 0.02, "the probe taking the new keyboard (%d)" % round_trip)
            keyboard.type("\x1b")
            probe.expect_lines(["27"], "Esc typed on a keyboard come after the window (%d)"
                               % round_trip)
        sway.command("kill")
        probe.expect_lines(["255 107"], "sway's close")
        check(probe.process.alive(), "sway's close closes nothing")
        check_quiet(probe)


APP_ID = "org.upswing.Probe"


def wait_tile(sway, probe, what):
    """The tile sway gives the window, in device pixels, once it shows the
    picture the largest whole multiple that fits, centred on black."""
    k = sway.scale

    def shown():
        view = one_view(sway)
        rect, content = view["rect"], view["window_rect"]
        if view["type"] != "con" or view["fullscreen_mode"] != 0:
            return None
        x, y = (rect["x"] + content["x"]) * k, (rect["y"] + content["y"]) * k
        width, height = content["width"] * k, content["height"] * k
        expected = placed(probe.rgb(), WIDTH, HEIGHT, width, height)
        return sway.grab(x, y, width, height).rgb == expected and (x, y, width, height)

    try:
        return wait_until(shown, DEADLINE, 0.05, what)
    except Failure:
        path = sway.grab().save(sway.tmp, "output")
        raise Failure(f"{what}: the tile is not the picture centred on black ({path}, "
                      f"sway has {one_view(sway)['rect']})")


def run_tiling(args):
    rule = f'for_window [app_id="{APP_ID}"] floating disable\n'
    with Sway(size=OUTPUTS[args.scale], scale=args.scale, prefix="upswing-sway-",
              rules=rule) as sway:
        probe = Probe(sway, sway, args.probe)
        tile = wait_tile(sway, probe, "the window in its tile from the start")
        log("tile at %s" % (tile,))
        for round_trip in (1, 2):
            sway.command(f'[app_id="{APP_ID}"] floating enable')
            at = sway.locate(probe.rgb(), DEADLINE, what="the floating window (%d)" % round_trip)
            view = one_view(sway)
            check((view["geometry"]["width"], view["geometry"]["height"]) == (WIDTH, HEIGHT),
                  "floating, the window is its own size (%r)" % view["geometry"])
            log("floating at %s" % (at,))
            sway.command(f'[app_id="{APP_ID}"] floating disable')
            check(wait_tile(sway, probe, "the tile again (%d)" % round_trip) == tile,
                  "the same tile")
        for round_trip in (1, 2):
            sway.command("fullscreen enable")
            wait_full_screen(sway, probe, "full screen from the tile (%d)" % round_trip)
            sway.command("fullscreen disable")
            check(wait_tile(sway, probe, "back to the tile (%d)" % round_trip) == tile,
                  "the same tile")
        probe.expect_lines([], "tiling queues no key")
        check_quiet(probe)


def commits_in_a_second(probe):
    """The probe's commits of its window's surface over the next second."""
    text = log_text(probe)
    surface = re.search(r"create_surface\(new id wl_surface@(\d+)\)", text).group(1)
    commit = re.compile(rf"-> wl_surface@{surface}\.commit\(\)")
    before = len(commit.findall(text))
    time.sleep(1)
    return len(commit.findall(log_text(probe))) - before


def run_workspace(args):
    with Sway(size=OUTPUTS[args.scale], scale=args.scale, prefix="upswing-sway-") as sway:
        probe = Probe(sway, sway, args.probe, env=dict(sway.env, WAYLAND_DEBUG="client"),
                      args=["--animate"])
        at = sway.locate(probe.rgb(), DEADLINE, height=HEIGHT - 1, what="the probe's picture")
        for round_trip in (1, 2):
            shown = commits_in_a_second(probe)
            check(shown >= 10, "shown, the changing picture goes up (%d commits in 1 s, %d)"
                  % (shown, round_trip))
            sway.command("workspace 2")
            time.sleep(0.1)  # (a commit already on its way)
            hidden = commits_in_a_second(probe)
            check(hidden == 0, "on another workspace nothing is committed (%d in 1 s, %d)"
                  % (hidden, round_trip))
            sway.command("workspace 1")
            back = sway.locate(probe.rgb(), DEADLINE, height=HEIGHT - 1,
                               what="the picture back with its workspace (%d)" % round_trip)
            check(back == at, "the picture where it was (%r, not %r)" % (back, at))
        check_quiet(probe)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--probe", required=True)
    parser.add_argument("--scale", type=int, default=1, choices=sorted(OUTPUTS))
    parser.add_argument("--tiling", action="store_true")
    parser.add_argument("--workspace", action="store_true")
    args = parser.parse_args()
    if not can_start():
        log("skipped: root, and no user namespace to run sway in (sway refuses root)")
        sys.exit(77)
    if args.tiling:
        run_test("sway tiling at scale %d" % args.scale, lambda: run_tiling(args))
    elif args.workspace:
        run_test("sway, another workspace", lambda: run_workspace(args))
    else:
        run_test("sway at scale %d" % args.scale, lambda: run(args))


if __name__ == "__main__":
    main()
