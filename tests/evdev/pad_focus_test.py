#!/usr/bin/env python3
"""A game controller and the window's focus, in a real window: the
contract's probe with one gamepad the test drives through a named pipe
(pipe_pad.cpp), its held-key panel read from the screen and the keys it
takes from its output.

  pad_focus_test.py x11 --probe pad_probe
  pad_focus_test.py wayland --probe pad_probe --other wayland_probe --rig contract_rig
                    --cases cases.txt

x11: the X server under openbox, the focus taken by another window and
given back; wayland: weston nested in Xvfb, the focus taken by a second
window (weston gives it to a new one) and given back as that one ends.
Either way: the south button pressed while the window lacks the focus holds
nothing and types nothing, and holds Space once the focus is back; pressed
with the focus it types one space, reads released while the focus is
elsewhere and held again when it comes back, typing nothing more.
"""
import argparse
import fcntl
import os
import struct
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from harness import Desktop, check, log, rgb_of, run_test, wait_until  # noqa: E402

SPACE = 57
BTN_SOUTH = 0x130
GATE = "Shift_R"  # held while the probe takes its queue (tests/contract/probe.h)
# The held-key panel (tests/contract/probe.h): 8 x 8 cells, 16 a row, from
# (512, 336); the middle of a held key's cell is white, a released one's grey.
PANEL_X, PANEL_Y, CELL = 512, 336, 8
WHITE, GREY = (255, 255, 255), (85, 85, 85)
FIXED_ROWS = 336  # the probe's picture above the panel, the same in every case
DEADLINE = 10.0


def cell_of(code):
    return (PANEL_X + (code % 16) * CELL + CELL // 2 - 1,
            PANEL_Y + (code // 16) * CELL + CELL // 2 - 1)


class Pad:
    """The named pipe the probe reads its gamepad from."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "pad")
        os.mkfifo(self.path)
        self.fd = os.open(self.path, os.O_RDWR | os.O_NONBLOCK)

    def button(self, value):
        os.write(self.fd, b"%d %d\n" % (BTN_SOUTH, value))

    def wait_read(self):
        """Until the probe has read everything written."""
        def unread():
            return struct.unpack("i", fcntl.ioctl(self.fd, termios.FIONREAD, b"\0" * 4))[0]
        wait_until(lambda: unread() == 0, DEADLINE, 0.01, "the probe to read the pad")


class World:
    def __init__(self, args, desktop, pad):
        self.args, self.desktop, self.x = args, desktop, desktop.x
        self.env = dict(self.client_env(), UPSWING_TEST_PAD=pad.path)
        self.probe = desktop.spawn("probe", [args.probe], env=self.env, stdout=subprocess.PIPE)

    def take(self):
        """The keys the probe takes while the gate is held."""
        self.x.down(GATE)
        taken = self.probe.lines(1.0)
        self.x.up(GATE)
        return taken

    def wait_held(self, held, what):
        want = WHITE if held else GREY
        wait_until(lambda: self.pixel(*cell_of(SPACE)) == want, DEADLINE, 0.02, what)

    def wait_released_away(self, what):
        """Space reads released while the focus is elsewhere."""
        self.wait_held(False, what)

    def end(self):
        self.x.type(["q"])
        self.x.down(GATE)
        status = self.probe.wait(DEADLINE)
        self.x.up(GATE)
        check(status == 0, f"the probe ends with status 0 ({status}, stderr "
                           f"{self.probe.stderr()[-500:]!r})")


class XWorld(World):
    def client_env(self):
        return self.desktop.env

    def start(self):
        self.window = self.desktop.wait_window(30, self.probe, pid=self.probe.pid)
        wait_until(lambda: self.x.property(self.window, "_NET_FRAME_EXTENTS"), DEADLINE, 0.05,
                   "openbox to frame the window")
        self.back()

    def pixel(self, x, y):
        pic = self.x.grab(self.window, x, y, 1, 1)
        return pic.at(0, 0) if pic else None

    def away(self):
        other = self.x.other_window()
        self.x.activate(other)
        self.x.wait_active(other, DEADLINE)

    def back(self):
        self.x.activate(self.window)
        self.x.wait_active(self.window, DEADLINE)


class WaylandWorld(World):
    def client_env(self):
        from harness.weston import Weston
        self.weston = Weston(self.desktop, scale=1, size=(1024, 768))
        return self.weston.env

    def start(self):
        folder = os.path.join(self.desktop.tmp, "rig")
        os.mkdir(folder)
        subprocess.run([self.args.rig, self.args.cases, "drawing", "--out", folder], check=True,
                       capture_output=True, timeout=60)
        with open(os.path.join(folder, "drawing-1.bin"), "rb") as f:
            first = f.read()
        self.at = self.weston.locate(rgb_of(first), 30, what="the probe's picture",
                                     height=FIXED_ROWS)
        self.other = None

    def pixel(self, x, y):
        left, top, k = self.at
        return self.weston.grab(left + x * k, top + y * k, 1, 1).at(0, 0)

    def away(self):
        self.other = self.desktop.spawn("other", [self.args.other], env=self.weston.env,
                                        stdout=subprocess.PIPE)
        lines = []
        wait_until(lambda: lines.extend(self.other.lines(0.1)) or "ready" in lines or
                   not self.other.alive(), DEADLINE, 0, "the second window")
        check("ready" in lines, f"the second window is up ({lines}, stderr "
                                f"{self.other.stderr()[-500:]!r})")

    def wait_released_away(self, what):
        """As the world's, where the panel can be seen: weston puts the
        second window where it likes, over the panel at times."""
        wait_until(lambda: self.pixel(*cell_of(SPACE)) != WHITE, DEADLINE, 0.02, what)
        if self.pixel(*cell_of(SPACE)) != GREY:
            log(f"{what}: the panel is under the second window, not seen")

    def back(self):
        self.x.press("q")
        check(self.other.wait(DEADLINE) == 0, "the second window had the focus: q ends it")


WORLDS = {"x11": XWorld, "wayland": WaylandWorld}


def case(args):
    with Desktop(wm=args.world == "x11", screen=(1040, 768)) as desktop:
        pad = Pad(desktop.tmp)
        world = WORLDS[args.world](args, desktop, pad)
        world.start()
        world.wait_held(False, "the panel, nothing held")

        world.away()
        pad.button(1)
        pad.wait_read()
        time.sleep(0.3)  # the panel drawn and shown, were it held
        world.wait_released_away("pressed without the focus: Space reads released")
        world.back()
        world.wait_held(True, "the focus back with the button down: Space held")
        check(world.take() == [], "pressed without the focus, nothing typed")
        pad.button(0)
        world.wait_held(False, "released")

        pad.button(1)
        world.wait_held(True, "pressed with the focus: Space held")
        check(world.take() == ["32"], "pressed with the focus: one space typed")
        world.away()
        world.wait_released_away("the focus elsewhere: Space reads released")
        world.back()
        world.wait_held(True, "the focus back, the button still down: Space held again")
        check(world.take() == [], "held again, nothing typed")
        pad.button(0)
        world.wait_held(False, "released")
        world.end()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("world", choices=sorted(WORLDS))
    parser.add_argument("--probe", required=True)
    parser.add_argument("--other")
    parser.add_argument("--rig")
    parser.add_argument("--cases")
    args = parser.parse_args()
    run_test(f"pad_focus_{args.world}", lambda: case(args))


if __name__ == "__main__":
    main()
