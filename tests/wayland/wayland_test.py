#!/usr/bin/env python3
"""The Wayland display on a real compositor: weston nested in the tests'
own Xvfb (tools/harness/weston.py), the probe (probe.cpp) on it, typed at
and clicked through XTest, looked at through weston's output window.

Suites (one CTest test each):
  picture SCALE  the probe's picture exact in whole blocks of SCALE device
                 pixels in the window; Alt+Enter: the whole output, the
                 picture at the largest whole scale centred on black; Alt+Enter
                 again: the window as before; nothing on stderr, no GL, EGL or
                 Vulkan library in the process;
  keys           typed and held keys, extended keys, the left button as
                 Space, the focus taken by another window letting go of
                 Space, Alt+F4 queuing nothing, the close button queuing its
                 key, the maximise button meaning full screen;
  layouts        the physical key against the layout's character: caps and
                 Esc swapped, a German layout;
  session        a desktop session's environment: DISPLAY set beside
                 WAYLAND_DISPLAY, no session bus: the window on Wayland, no
                 D-Bus launched (a dbus-launch on PATH is never called),
                 nothing written under HOME;
  title_bar SCALE our own title bar (weston draws none) in whole blocks
                 above the picture: the focus's colours, the caption and the
                 boxes; a drag on it moves the window, the minimise box hides
                 the window;
  protocol       what the probe asks of weston (its WAYLAND_DEBUG log) at
                 scale 2: the title and app id, buffers of 1280 x 1008 (the
                 title bar above the picture) at buffer scale 2, the Space
                 marker's rows damaged as one run in device pixels, the cursor
                 taken away over the picture;
  lost           weston killed under the running probe: status 1 at once,
                 nothing on stderr;
  hidden         a window weston does not show (minimised through our bar's
                 box) commits nothing, though its picture changes every pass.
"""
import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from harness import (Desktop, Failure, Picture, check, log, placed, rgb_of, run_test,  # noqa: E402
                     wait_until)
from harness.weston import Weston, blocks  # noqa: E402

WIDTH, HEIGHT = 640, 480
MARKER = (560, 200, 599, 239)  # the probe's Space marker, yellow while Space is held
DEADLINE = 10.0

# Libraries a software-drawn window has no business mapping.
GPU_LIBRARIES = re.compile(rb"/(libEGL|libGL|libGLX|libGLES|libgbm|libvulkan|libdrm)[^/]*\.so|"
                           rb"/dri/")


class Probe:
    """The probe on weston; its printed keys read line by line."""

    def __init__(self, desktop, weston, probe, name="probe", env=None, spawn=None, args=()):
        """spawn: what starts it, where not desktop.spawn on weston's env
        (a kiosk that starts its one program itself); args: the probe's
        after its page file (--animate)."""
        self.desktop, self.weston = desktop, weston
        self.dump = os.path.join(desktop.tmp, name + ".page")
        argv = [probe, self.dump] + list(args)
        if spawn is None:
            self.process = desktop.spawn(name, argv, env=env or weston.env,
                                         stdout=subprocess.PIPE)
        else:
            self.process = spawn(name, argv, stdout=subprocess.PIPE)
        self.expect_lines(["ready"], "start-up")
        with open(self.dump, "rb") as f:
            self.page = f.read()
        check(len(self.page) == WIDTH * HEIGHT, "the page dump has the wrong size")

    def lines(self, deadline):
        return self.process.lines(deadline)

    def expect_lines(self, expected, what, deadline=DEADLINE):
        got, end = [], time.monotonic() + deadline
        while len(got) < len(expected) and time.monotonic() < end and self.process.alive():
            got += self.lines(min(0.2, end - time.monotonic()))
        got += self.lines(0.3)  # and nothing more
        check(got == expected, "%s: printed %r, expected %r (status %s, stderr %r)" % (
            what, got, expected, self.process.returncode, self.process.stderr()[-500:]))

    def rgb(self, marker=False):
        page = bytearray(self.page)
        if marker:
            x1, y1, x2, y2 = MARKER
            for y in range(y1, y2 + 1):
                page[y * WIDTH + x1:y * WIDTH + x2 + 1] = bytes([14]) * (x2 - x1 + 1)
        return rgb_of(page)

    def check_quiet(self):
        """Nothing on stderr, no GPU library mapped."""
        check(self.process.stderr() == b"", "stderr is empty (%r)" % self.process.stderr())
        with open("/proc/%d/maps" % self.process.pid, "rb") as f:
            gpu = sorted({m.group(0) for m in GPU_LIBRARIES.finditer(f.read())})
        check(not gpu, "no GL, EGL or Vulkan library mapped (%r)" % gpu)

    def quit(self):
        self.desktop.x.press("q")
        check(self.process.wait(DEADLINE) == 0, "q ends the probe with status 0")


def wait_output(weston, expected, what):
    def shows():
        return weston.grab().rgb == expected
    try:
        wait_until(shows, DEADLINE, 0.05, what)
    except Failure:
        path = weston.grab().save(weston.desktop.tmp, "output")
        raise Failure(f"{what}: the output is not the picture centred on black ({path})")


# The output sizes, in the compositor's units, each scale is tried at: full
# screen at scale 1 is then the 2 x 2 blocks of a 1280 x 1024 screen, at
# scale 2 the 2 x 2 blocks of 1600 x 1200 device pixels.
OUTPUTS = {1: (1280, 1024), 2: (800, 600)}


def desktop_for(scale):
    """An X server for weston's output window and a strip beside it that
    the pointer enters the output from."""
    w, h = OUTPUTS[scale]
    return Desktop(screen=(w * scale + 8, h * scale), prefix="upswing-wayland-")


def suite_picture(args):
    with desktop_for(args.scale) as desktop:
        weston = Weston(desktop, scale=args.scale, size=OUTPUTS[args.scale])
        probe = Probe(desktop, weston, args.probe)
        at = weston.locate(probe.rgb(), DEADLINE, what="the probe's picture")
        log("window picture at %s" % (at,))
        probe.check_quiet()
        for round_trip in (1, 2):
            desktop.x.press("Alt_L+Return")
            wait_output(weston, placed(probe.rgb(), WIDTH, HEIGHT, weston.width, weston.height),
                        "full screen (%d)" % round_trip)
            desktop.x.press("Alt_L+Return")
            back = weston.locate(probe.rgb(), DEADLINE, what="the window again")
            check(back[2] == args.scale, "the window's picture keeps its scale")
        probe.expect_lines([], "Alt+Enter queues nothing")
        probe.check_quiet()
        probe.quit()


def suite_keys(args):
    with desktop_for(1) as desktop:
        weston = Weston(desktop, scale=1, size=OUTPUTS[1])
        probe = Probe(desktop, weston, args.probe)
        at = weston.locate(probe.rgb(), DEADLINE)
        x = desktop.x
        # Typed keys: characters, the control keys, extended keys as 255 + code.
        x.type(["a", "Shift_L+a", "1", "space", "Escape", "Return", "BackSpace", "Tab", "Up",
                "Delete", "F1", "Control_L+c"])
        probe.expect_lines(["97", "65", "49", "32", "27", "13", "8", "9", "255 72", "255 83",
                            "255 59", "3"], "typed keys")
        # Space held: the marker, and auto-repeat at the compositor's rate,
        # until the key goes up.
        x.down("space")
        weston.wait_blocks(at, probe.rgb(marker=True), "Space held")
        time.sleep(1.5)
        x.up("space")
        weston.wait_blocks(at, probe.rgb(), "Space released")
        spaces = probe.lines(0.5)
        check(len(spaces) > 2 and set(spaces) == {"32"},
              "Space held types a space and repeats it (%r)" % spaces)
        probe.expect_lines([], "no repeat after the release")
        # The left button over the picture is Space: held while down, one space.
        x.motion(at[0] + 320, at[1] + 300)
        x.button_down(1)
        weston.wait_blocks(at, probe.rgb(marker=True), "the left button held")
        time.sleep(1)
        x.button_up(1)
        weston.wait_blocks(at, probe.rgb(), "the left button released")
        probe.expect_lines(["32"], "one space for the click, however long")
        # Alt+F4 queues nothing and closes nothing.
        x.press("Alt_L+F4")
        probe.expect_lines([], "Alt+F4")
        check(probe.process.alive(), "Alt+F4 closes nothing")
        # The focus going to another window and back lets go of Space, though
        # the key is still down.
        x.down("space")
        weston.wait_blocks(at, probe.rgb(marker=True), "Space held again")
        other = Probe(desktop, weston, args.probe, name="other")
        x.press("q")
        check(other.process.wait(DEADLINE) == 0, "the new window has the focus: q ends it")
        weston.wait_blocks(at, probe.rgb(), "the focus back, Space reads released")
        x.up("space")
        check(set(probe.lines(0.5)) <= {"32"}, "the first window typed spaces only")
        # The title bar's boxes (right-aligned, 32 wide, the bar 24 high above
        # the picture): close queues its key, maximise means full screen.
        bar = at[1] - 12
        x.click(at[0] + WIDTH - 16, bar)
        probe.expect_lines(["255 107"], "the close button")
        check(probe.process.alive(), "the close button closes nothing")
        x.click(at[0] + WIDTH - 48, bar)
        wait_output(weston, placed(probe.rgb(), WIDTH, HEIGHT, weston.width, weston.height),
                    "the maximise button: full screen")
        # weston gave the keyboard to the title bar, which full screen hides:
        # a click on the picture takes it back (and is the one button).
        x.click(weston.width // 2, weston.height // 2)
        probe.expect_lines(["32"], "the click in full screen")
        x.press("Alt_L+Return")
        weston.locate(probe.rgb(), DEADLINE, what="the window after the maximise button")
        probe.check_quiet()
        probe.quit()


# (what, setxkbmap arguments, [(evdev code pressed, line printed or None)])
LAYOUTS = [
    ("caps:swapescape", ["-option", "caps:swapescape"], [(58, "27"), (1, None)]),
    # Y and Z swapped, ß; the dead acute then e composes é (code page 437's 130)
    ("de", ["-layout", "de"], [(21, "122"), (44, "121"), (12, "225"), (13, None), (18, "130")]),
]


def suite_layouts(args):
    for what, xkb, keys in LAYOUTS:
        with desktop_for(1) as desktop:
            # weston's X11 backend takes the X server's keymap as its own.
            subprocess.run(["setxkbmap"] + xkb, env=desktop.env, check=True, timeout=10)
            weston = Weston(desktop, scale=1, size=OUTPUTS[1])
            probe = Probe(desktop, weston, args.probe)
            at = weston.locate(probe.rgb(), DEADLINE)
            for code, line in keys:
                desktop.x.press("#%d" % (code + 8))
                probe.expect_lines([line] if line else [], "%s: evdev key %d" % (what, code))
            # Held keys stay physical: the Space bar is scan code 57.
            desktop.x.down("#%d" % (57 + 8))
            weston.wait_blocks(at, probe.rgb(marker=True), "%s: Space held" % what)
            desktop.x.up("#%d" % (57 + 8))
            spaces = probe.lines(0.5)  # one, and its repeats if the hold was long
            check(spaces and set(spaces) == {"32"}, "%s: Space typed (%r)" % (what, spaces))
            probe.check_quiet()
            log("ok  %s" % what)


def suite_session(args):
    with desktop_for(1) as desktop:
        weston = Weston(desktop, scale=1, size=OUTPUTS[1])
        bin_dir = os.path.join(desktop.tmp, "bin")
        os.mkdir(bin_dir)
        called = os.path.join(desktop.tmp, "dbus-launch.called")
        with open(os.path.join(bin_dir, "dbus-launch"), "w") as f:
            f.write("#!/bin/sh\necho \"$@\" >> %s\nexit 1\n" % called)
        os.chmod(os.path.join(bin_dir, "dbus-launch"), 0o755)
        home = os.path.join(desktop.tmp, "home")
        os.mkdir(home)
        env = dict(weston.env, DISPLAY=desktop.display, HOME=home,
                   PATH=bin_dir + ":" + weston.env["PATH"])
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        probe = Probe(desktop, weston, args.probe, env=env)
        weston.locate(probe.rgb(), DEADLINE, what="the picture on Wayland")
        check(not desktop.x.find_windows(pid=probe.process.pid), "no window on the X server")
        probe.check_quiet()
        probe.quit()
        check(not os.path.exists(called), "dbus-launch was never called")
        check(os.listdir(home) == [], "nothing written under HOME (%r)" % os.listdir(home))


def suite_protocol(args):
    with desktop_for(2) as desktop:
        weston = Weston(desktop, scale=2, size=OUTPUTS[2])
        probe = Probe(desktop, weston, args.probe, env=dict(weston.env, WAYLAND_DEBUG="client"))
        at = weston.locate(probe.rgb(), DEADLINE)
        before = len(probe.process.stderr())
        desktop.x.down("space")
        weston.wait_blocks(at, probe.rgb(marker=True), "Space held")
        desktop.x.up("space")
        weston.wait_blocks(at, probe.rgb(), "Space released")
        log_text = probe.process.stderr().decode(errors="replace")
        nudge = [0]

        def cursor_set():
            # Moving on over the picture: weston may first hand the pointer
            # to the title bar's shadow around it, and looks again as it moves.
            nudge[0] += 1
            desktop.x.motion(at[0] + 20 + nudge[0] % 2 * 10, at[1] + 20)
            return "set_cursor(" in probe.process.stderr().decode(errors="replace")[len(log_text):]

        wait_until(cursor_set, DEADLINE, 0.05, "the cursor set as the pointer enters")
        log_text = probe.process.stderr().decode(errors="replace")
        probe.quit()
        requests = [line.split("->", 1)[1].strip() for line in log_text.splitlines()
                    if "->" in line]
        check('set_title("wayland_probe")' in " ".join(requests), "the title is the caption")
        check('set_app_id("org.upswing.Probe")' in " ".join(requests), "the app id is set")
        # Our surface: the one our buffers of 1280 x 1008 go to (the title
        # bar's 48 device rows above the picture's 960).
        buffers = set(re.findall(r"new id (wl_buffer@\d+), \d+, 1280, 1008,", log_text))
        check(buffers, "buffers of 1280 x 1008 device pixels")
        surfaces = set(re.findall(r"(wl_surface@\d+)\.attach\((wl_buffer@\d+)", log_text))
        ours = {surface for surface, buffer in surfaces if buffer in buffers}
        check(len(ours) == 1, "one surface shows the picture (%r)" % ours)
        ours = ours.pop()
        check(ours + ".set_buffer_scale(2)" in requests, "the buffer scale is 2")
        later = log_text[before:]
        damage = re.findall(re.escape(ours) + r"\.damage_buffer\(([-\d, ]+)\)", later)
        check(damage == ["0, 448, 1280, 80"] * 2,
              "Space's marker, rows 200-239, damaged as one run of device rows twice (%r)" % damage)
        check(not re.search(re.escape(ours) + r"\.damage\(", log_text),
              "damage is given in buffer pixels only")
        check(re.search(r"wl_pointer@\d+\.set_cursor\(\d+, nil, 0, 0\)", later),
              "the cursor is taken away over the picture")


def suite_lost(args):
    with desktop_for(1) as desktop:
        weston = Weston(desktop, scale=1, size=OUTPUTS[1])
        probe = Probe(desktop, weston, args.probe)
        weston.locate(probe.rgb(), DEADLINE)
        weston.process.stop()
        code = probe.process.wait(3)
        check(code == 1, "the probe ends with status 1 when weston goes (got %s)" % code)
        check(probe.process.stderr() == b"", "nothing on stderr (%r)" % probe.process.stderr())


def suite_hidden(args):
    """A window weston does not show (minimised) draws and commits nothing,
    however its picture changes: the probe redraws a row every pass."""
    with desktop_for(1) as desktop:
        weston = Weston(desktop, scale=1, size=OUTPUTS[1])
        probe = Probe(desktop, weston, args.probe, env=dict(weston.env, WAYLAND_DEBUG="client"),
                      args=["--animate"])
        at = weston.locate(probe.rgb(), DEADLINE, height=HEIGHT - 1)
        log_text = lambda: probe.process.stderr().decode(errors="replace")  # noqa: E731
        surface = re.search(r"create_surface\(new id wl_surface@(\d+)\)", log_text()).group(1)

        def commits_in_a_second():
            before = len(re.findall(rf"-> wl_surface@{surface}\.commit\(\)", log_text()))
            time.sleep(1)
            return len(re.findall(rf"-> wl_surface@{surface}\.commit\(\)", log_text())) - before

        shown = commits_in_a_second()
        check(shown >= 10, "shown, the changing picture goes up (%d commits in 1 s)" % shown)
        desktop.x.click(at[0] + WIDTH - BOX * 2 - BOX // 2, at[1] - BAR // 2)  # the minimise box
        desktop.x.motion(2, 2)
        wait_until(lambda: (weston.picture(at) or Picture(0, 0, b"")).rgb[:3 * WIDTH] !=
                   probe.rgb()[:3 * WIDTH], DEADLINE, 0.05, "the picture gone from the output")
        time.sleep(0.1)  # (a commit already on its way)
        hidden = commits_in_a_second()
        check(hidden == 0, "minimised, nothing is committed (%d commits in 1 s)" % hidden)
        check(probe.process.alive(), "a minimised window goes on")


# Our title bar in the palette's colours, and its boxes' 8 x 8 bitmaps, each
# centred in a box 32 wide at the bar's right end, 8 rows down.
BAR, BOX = 24, 32
ACTIVE = ((0, 0, 170), (255, 255, 255))  # with the focus (dark and light grey without)
BOXES = [[0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF],   # minimise
         [0xFF, 0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF],   # maximise
         [0xC3, 0x66, 0x3C, 0x18, 0x18, 0x3C, 0x66, 0xC3]]   # close


def title_bar(weston, at):
    """The bar above the picture at `at` as BAR rows of 640 units (RGB
    tuples), or None where a block of device pixels is not one colour."""
    x, y, k = at
    rgb = blocks(weston.grab(), x, y - BAR * k, k, width=WIDTH, height=BAR)
    if rgb is None:
        return None
    return [[tuple(rgb[3 * (row * WIDTH + i):3 * (row * WIDTH + i) + 3]) for i in range(WIDTH)]
            for row in range(BAR)]


def glyphs():
    """Code page 437's 8 x 8 glyphs, as the platform's font table holds them."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "platform",
                        "core", "data", "cp437-8x8.txt")
    with open(path) as f:
        rows = [line.split() for line in f if line.strip() and not line.startswith("#")]
    return {int(r[0], 16): [int(b, 16) for b in r[1:]] for r in rows}


def expected_bar(colours, caption):
    """The bar as it is drawn: the caption from 8 units in, the boxes at the
    right end, every glyph 8 rows down."""
    back, ink = colours
    bar = [[back] * WIDTH for _ in range(BAR)]
    font = glyphs()
    shapes = [(8 + 8 * i, font[ord(c)]) for i, c in enumerate(caption)]
    shapes += [(WIDTH - (3 - n) * BOX + (BOX - 8) // 2, bits) for n, bits in enumerate(BOXES)]
    for left, bits in shapes:
        for r in range(8):
            for i in range(8):
                if bits[r] & (0x80 >> i):
                    bar[8 + r][left + i] = ink
    return bar


def suite_title_bar(args):
    k = args.scale
    with desktop_for(k) as desktop:
        weston = Weston(desktop, scale=k, size=OUTPUTS[k])
        probe = Probe(desktop, weston, args.probe)
        at = weston.locate(probe.rgb(), DEADLINE)
        x = desktop.x
        wait_until(lambda: title_bar(weston, at) is not None and
                   title_bar(weston, at)[0][0] == ACTIVE[0], DEADLINE, 0.05, "the bar active")
        check(title_bar(weston, at) == expected_bar(ACTIVE, "wayland_probe"),
              "the bar with the focus: the caption and the boxes in white on blue")
        # A drag from the caption moves the window, by whole units (k device
        # pixels each), towards where the output has room for all of it.
        left, top = at[0] // k, at[1] // k - BAR
        room_x, room_y = OUTPUTS[k][0] - WIDTH - left, OUTPUTS[k][1] - HEIGHT - BAR - top
        dx, dy = (20 if room_x >= 20 else -20), (12 if room_y >= 12 else -12)
        x.motion(at[0] + 300 * k, at[1] - 12 * k)
        x.button_down(1)
        time.sleep(0.5)  # weston's move follows the pointer from when it begins
        for step in range(1, 5):
            x.motion(at[0] + (300 + dx * step // 4) * k, at[1] + (-12 + dy * step // 4) * k)
            time.sleep(0.05)
        x.button_up(1)
        x.motion(2, 2)  # the arrow off the window
        moved = weston.locate(probe.rgb(), DEADLINE, what="the picture after the drag")
        check(moved == (at[0] + dx * k, at[1] + dy * k, k),
              "the drag moved the window by (%d, %d) units (%r -> %r)" % (dx, dy, at, moved))
        probe.expect_lines([], "a drag on the bar types nothing")
        # The minimise box hides the window, which goes on running.
        x.click(moved[0] + (WIDTH - 80) * k, moved[1] - 12 * k)
        x.motion(2, 2)
        wait_until(lambda: (weston.picture(moved) or Picture(0, 0, b"")).rgb != probe.rgb(),
                   DEADLINE, 0.05, "the picture gone from the output")
        check(probe.process.alive(), "a minimised window goes on")
        probe.expect_lines([], "the minimise box types nothing")
        probe.check_quiet()


SUITES = {name[6:]: f for name, f in globals().items() if name.startswith("suite_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("suite", choices=sorted(SUITES))
    parser.add_argument("--probe", required=True)
    parser.add_argument("--scale", type=int, default=1, choices=sorted(OUTPUTS))
    args = parser.parse_args()
    run_test(args.suite, lambda: SUITES[args.suite](args))


if __name__ == "__main__":
    main()
