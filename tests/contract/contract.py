#!/usr/bin/env python3
"""One case of cases.txt played on a backend in a real X server (Xvfb with
openbox, through the shared desktop harness): the probe's window must show,
at each look, exactly the picture the headless rig shows at that step.

  contract.py --world desktop|wine|wayland --probe PROBE --rig RIG --cases cases.txt
              [--emulator EMULATOR] [--scale N] CASE

Worlds: `desktop`, the probe on the desktop backend; `wine`, the probe built
for Windows under Wine (the rig too), each case in its own copy of the Wine
prefix tests/wine/run.sh made; `wayland`, the probe on the native backend on
weston nested in the Xvfb (harness/weston.py) at output scale N, read back
from weston's output window in whole blocks of N device pixels. A case with a
step the world cannot take ends with status 77 (skipped), saying why.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from harness import (Desktop, Failure, check, log, placed, rgb_of, scaled_2x,  # noqa: E402
                     wait_until)
from harness.weston import BACKGROUND, Weston  # noqa: E402

WIDTH, HEIGHT = 640, 480
SCREEN = (1280, 1024)
SKIPPED = 77
DEADLINE = 10.0  # seconds any single expected change may take
START_DEADLINE = 40.0  # a sanitized probe, or Wine's first window, starts slowly
GATE = "Shift_R"  # held while the probe takes the queue (probe.h)
# A window manager answers Alt+F4 with a close request of its own, which
# reaches the program some time after the keys (through Wine, often more
# than the 30 ms between typed keys); a player's next key comes later than
# that, and a key typed before it arrives would make it the close button's.
CLOSE_REQUEST_SETTLE = 0.9  # within the 1 s the program gives an Alt+F4


def type_keys(x, chords):
    """Types the chords as a player would, giving Alt+F4's close request
    time to arrive before the next key."""
    for chord in chords:
        x.type([chord])
        if chord.endswith("+F4"):
            time.sleep(CLOSE_REQUEST_SETTLE)
# What each way of having no screen is, on the desktop: no desktop at all, a
# display name with no server behind it, and the drivers that would "open"
# without showing anything to anybody.
NO_SCREEN = {
    "desktop": [("no DISPLAY", {}), ("a DISPLAY with no server", {"DISPLAY": None}),
                ("SDL_VIDEODRIVER=offscreen", {"SDL_VIDEODRIVER": "offscreen"}),
                ("SDL_VIDEODRIVER=dummy", {"SDL_VIDEODRIVER": "dummy"})],
    "wine": [("no DISPLAY", {})],
    "wayland": [("no display at all", {}),
                ("a WAYLAND_DISPLAY with no compositor behind it",
                 {"WAYLAND_DISPLAY": "wayland-nobody", "XDG_RUNTIME_DIR": None})],
}
WINE_VARIABLES = ("WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES")


def read_case(path, name):
    """The case's steps as lists of words, each "take" as the four steps it
    stands for (the rig reads the file the same way, case_file.cpp)."""
    steps, inside = [], False
    with open(path) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("case "):
                inside = line[5:].split(":")[0] == name
                continue
            if inside:
                words = [w for i, part in enumerate(line.strip().split('"'))
                         for w in ([part] if i % 2 else part.split())]
                steps += [["hold", GATE], ["look"], ["release", GATE], ["look"]] \
                    if words == ["take"] else [words]
    check(steps, f"a case called {name} in {path}")
    return steps


class World:
    """The probe on the desktop backend, started through a link of another
    name: the caption must follow the name it was started by."""

    name = "desktop"
    skips = {}

    @staticmethod
    def desktop(args):
        """The harness desktop the world's cases run on."""
        return Desktop(wm=True)

    def __init__(self, args, desktop):
        self.args, self.desktop, self.x = args, desktop, desktop.x
        self.env = dict(desktop.env)

    def run(self, argv, env):
        """A program of the build run to its end, outside any window."""
        return subprocess.run(argv, env=env, capture_output=True, timeout=60)

    def start_probe(self, env=None):
        folder = os.path.join(self.desktop.tmp, "bin")
        os.makedirs(folder, exist_ok=True)
        link = os.path.join(folder, "contract-probe.bin")
        os.symlink(os.path.abspath(self.args.probe), link)
        self.caption = "contract-probe"
        return self.desktop.spawn("probe", [link], env=env or self.env, stdout=subprocess.PIPE)

    def close(self):
        pass


class WineWorld(World):
    """The probe built for Windows, under Wine in a copy of run.sh's prefix
    of its own (Wine keeps one desktop a prefix); the copy is hard links."""

    name = "wine"

    def __init__(self, args, desktop):
        super().__init__(args, desktop)
        self.env.update({k: os.environ[k] for k in WINE_VARIABLES if k in os.environ})
        self.env["WINEPREFIX"] = os.path.join(desktop.tmp, "wineprefix")
        # The prefix's wineserver leaves its socket's folder in TMPDIR: the
        # desktop's own folder, removed with it.
        self.env["TMPDIR"] = desktop.tmp
        subprocess.run(["cp", "-al", os.environ["WINEPREFIX"], self.env["WINEPREFIX"]], check=True)

    def run(self, argv, env):
        # Through a file, not a pipe: helpers Wine starts on the way keep
        # what they inherited open long after the program has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run([self.args.emulator, *argv], env=env, stdout=out, stderr=err,
                                  timeout=60)
            out.seek(0)
            err.seek(0)
            return subprocess.CompletedProcess(argv, done.returncode, out.read(), err.read())

    def start_probe(self, env=None):
        self.caption = os.path.splitext(os.path.basename(self.args.probe))[0]
        return self.desktop.spawn("probe", [self.args.emulator, self.args.probe],
                                  env=env or self.env, stdout=subprocess.PIPE)

    def close(self):
        for flag in ("-k", "-w"):
            subprocess.run(["wineserver", flag], env=self.env, stderr=subprocess.DEVNULL)


class WaylandWorld(World):
    """The probe on the native backend on weston, which the pictures are read
    back from; the X server under weston is no window's."""

    name = "wayland"
    skips = {"minimise": "weston offers no way to minimise a window from outside it",
             "caption": "weston shows the title but offers no way to read it back",
             "focus": "weston gives the focus to windows alone, and it puts a second one "
                      "where it likes, over the probe's picture (tests/wayland's keys case "
                      "takes the focus away and back)"}
    # weston's output in its own units, its X screen a strip wider (the
    # pointer comes in from there): full screen is 2 x 2 blocks either way.
    OUTPUTS = {1: (1280, 1024), 2: (800, 600)}

    @staticmethod
    def desktop(args):
        w, h = WaylandWorld.OUTPUTS[args.scale]
        return Desktop(screen=(w * args.scale + 8, h * args.scale))

    def __init__(self, args, desktop):
        super().__init__(args, desktop)
        self.weston = Weston(desktop, scale=args.scale, size=self.OUTPUTS[args.scale])
        self.env = dict(self.weston.env)

    def start_probe(self, env=None, name="probe"):
        self.caption = "contract-probe"
        return self.desktop.spawn(name, [self.args.probe], env=env or self.env,
                                  stdout=subprocess.PIPE)


WORLDS = {"desktop": World, "wine": WineWorld, "wayland": WaylandWorld}


class Player:
    """Plays a case's steps on the world's probe window."""

    def __init__(self, world, pictures):
        self.world, self.x, self.desktop = world, world.x, world.desktop
        self.pictures = pictures  # the rig's, one a look
        self.looks = 0
        self.full = False

    def start(self):
        self.probe = self.world.start_probe()
        self.window = self.desktop.wait_window(START_DEADLINE, self.probe,
                                               name=self.world.caption)
        wait_until(lambda: self.x.property(self.window, "_NET_FRAME_EXTENTS"), DEADLINE, 0.05,
                   "openbox to frame the window")
        self.activate(self.window)

    def activate(self, window):
        self.x.activate(window)
        self.x.wait_active(window, DEADLINE)

    def look(self):
        page = self.pictures[self.looks]
        self.looks += 1
        what = f"look {self.looks}"
        if self.full:  # twice the size, black bars above and below
            self.desktop.wait_picture(self.x.root, scaled_2x(rgb_of(page), WIDTH, HEIGHT, *SCREEN),
                                      what + " (full screen)", DEADLINE, 0.05,
                                      (0, 0) + SCREEN)
        else:
            self.desktop.wait_picture(self.window, rgb_of(page), what, DEADLINE, 0.05,
                                      (0, 0, WIDTH, HEIGHT))

    def geometry_is(self, size, full):
        states = self.x.atoms(self.window, "_NET_WM_STATE") or []
        geometry = self.x.geometry(self.window)
        return geometry and geometry[2:4] == size and \
            ("_NET_WM_STATE_FULLSCREEN" in states) == full

    def key_step(self, verb, rest):
        """The steps every world driven through XTest takes alike: a look, a
        key held, let go or typed. False for any other."""
        if verb == "look":
            self.look()
        elif verb == "hold":
            self.x.down(rest[0])
        elif verb == "release":
            self.x.up(rest[0])
        elif verb == "type":
            type_keys(self.x, rest)
        else:
            return False
        return True

    def step(self, words):
        verb, rest = words[0], words[1:]
        x, window = self.x, self.window
        if self.key_step(verb, rest):
            pass
        elif verb == "focus" and rest == ["away"]:
            self.activate(x.other_window())
        elif verb == "focus":
            self.activate(window)
        elif verb == "minimise":
            x.iconify(window)
            wait_until(lambda: not x.geometry(window)[4], DEADLINE, 0.02, "the window minimised")
        elif verb == "restore":
            self.activate(window)
        elif verb == "close":
            (x.net_close if rest == ["wm"] else x.delete)(window)
        elif verb == "full":
            self.full = rest[-1] == "on"
            x.press("Alt_L+Return")
            size = SCREEN if self.full else (WIDTH, HEIGHT)
            wait_until(lambda: self.geometry_is(size, self.full), DEADLINE, 0.02,
                       "full screen" if self.full else "the window back")
        elif verb == "pointer":
            left, top = x.geometry(window)[:2]
            x.motion(left + WIDTH // 2, top + HEIGHT // 2)
            wait_until(lambda: x.cursor()[2] == 0, DEADLINE, 0.02, "no pointer over the window")
            x.motion(left // 2, top // 2)
            wait_until(lambda: x.cursor()[2] > 0, DEADLINE, 0.02, "the pointer beside it")
        elif verb == "caption":
            for name in ("WM_NAME", "_NET_WM_NAME"):
                shown = x.text(window, name)
                check(shown == self.world.caption,
                      f"{name} is {shown!r}, not {self.world.caption!r}")
        check(self.probe.alive() and x.exists(window), f"the window still open after {words}")

    def end_probe(self):
        """q typed with the gate held: the probe ends, with status 0 and
        nothing on stderr."""
        self.x.type(["q"])
        self.x.down(GATE)
        status = self.probe.wait(DEADLINE)
        self.x.up(GATE)
        check(status == 0, f"the probe ended with status {status}, stderr "
                           f"{self.probe.stderr()[-2000:]!r}")
        check(self.probe.stderr() == b"", f"the probe wrote to stderr: {self.probe.stderr()!r}")

    def quit(self):
        self.end_probe()
        wait_until(lambda: not self.x.exists(self.window), DEADLINE, 0.05, "the window gone")


class WaylandPlayer(Player):
    """Plays a case on weston: the probe's picture found on weston's output
    and read there in whole blocks; the title bar's close box clicked;
    the pointer looked for on the picture and beside it."""

    # The rows of the probe's picture that every case starts with (the
    # drawings above the held-key panel).
    FIXED_ROWS = 336

    def start(self):
        self.weston = self.world.weston
        self.probe = self.world.start_probe()
        first = self.pictures[0] if self.pictures else self.drawing_case_picture()
        self.at = self.weston.locate(rgb_of(first), START_DEADLINE, what="the probe's picture",
                                     height=self.FIXED_ROWS)
        self.lost_place = False

    def drawing_case_picture(self):
        """The start of every case's picture, for a case that has no look."""
        folder = os.path.join(self.desktop.tmp, "drawing")
        os.mkdir(folder)
        args = argparse.Namespace(**dict(vars(self.world.args), case="drawing"))
        return expected(self.world, args, folder)[0][0]

    def look(self):
        page = self.pictures[self.looks]
        self.looks += 1
        what = f"look {self.looks}"
        if self.full:
            want = placed(rgb_of(page), WIDTH, HEIGHT, self.weston.width, self.weston.height)
            try:
                wait_until(lambda: self.weston.grab().rgb == want, DEADLINE, 0.05, what)
            except Failure:
                path = self.weston.grab().save(self.desktop.tmp, "output")
                raise Failure(f"{what} (full screen): not the picture centred on black ({path})")
            return
        if self.lost_place:  # back from full screen: the window may stand elsewhere
            self.at = self.weston.locate(rgb_of(page), DEADLINE, what=what)
            self.lost_place = False
        self.weston.wait_blocks(self.at, rgb_of(page), what, DEADLINE)

    def step(self, words):
        verb, rest = words[0], words[1:]
        x, k = self.x, self.weston.scale
        if self.key_step(verb, rest):
            pass
        elif verb == "close":
            # One way on Wayland: the title bar's close box (the rightmost,
            # 32 wide, the bar 24 high above the picture).
            x.click(self.at[0] + (WIDTH - 16) * k, self.at[1] - 12 * k)
            x.motion(2, 2)  # its cursor reaches into the picture
        elif verb == "full":
            self.full = rest[-1] == "on"
            self.lost_place = not self.full
            x.press("Alt_L+Return")
        elif verb == "pointer":
            # Over the picture, no cursor is drawn on it; beside it, one is.
            left, top = self.at[:2]
            before = self.weston.picture(self.at)
            x.motion(left + WIDTH * k // 2, top + HEIGHT * k // 2)
            time.sleep(0.3)
            check(before is not None and self.weston.picture(self.at).rgb == before.rgb,
                  "no pointer drawn over the picture")
            x.motion(2, 2)
            wait_until(lambda: set(self.weston.grab(0, 0, 8, 8).rgb) != set(BACKGROUND),
                       DEADLINE, 0.05, "the pointer drawn beside the window")
        else:
            raise Failure(f"no such step on Wayland: {words}")
        check(self.probe.alive(), f"the probe still running after {words}")

    def quit(self):
        page = rgb_of(self.pictures[-1]) if self.pictures else None
        self.end_probe()

        def gone():
            shown = self.weston.picture(self.at)
            return shown is None or shown.rgb != page
        if page:
            wait_until(gone, DEADLINE, 0.05, "the window gone")


def no_screen(world, report):
    """The probe where no screen can open, every way the world has."""
    base = {k: v for k, v in world.env.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR")}
    for what, extra in NO_SCREEN[world.name]:
        env = dict(base, **extra)
        if "DISPLAY" in env:
            env["DISPLAY"] = ":%d" % free_display_number()
        if "XDG_RUNTIME_DIR" in env:  # weston's folder, without that socket in it
            env["XDG_RUNTIME_DIR"] = world.weston.runtime
        run = world.run([world.args.probe], env)
        check(run.returncode == 1, f"{what}: status {run.returncode}, expected 1")
        check(run.stdout == b"", f"{what}: stdout {run.stdout!r}, expected nothing")
        check(run.stderr == report, f"{what}: stderr {run.stderr!r}, expected {report!r}")
        log(f"ok  {what}: status 1, the report alone")


def free_display_number():
    for number in range(199, 150, -1):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and \
                not os.path.exists("/tmp/.X%d-lock" % number):
            return number
    raise Failure("no free display number")


def expected(world, args, folder):
    """The rig's pictures of the case (and its report), one a look."""
    run = world.run([args.rig, args.cases, args.case, "--out", folder], os.environ)
    check(run.returncode == 0, "the headless rig's own run of the case: " +
          (run.stdout + run.stderr).decode(errors="replace"))
    pictures, n = [], 1
    while os.path.exists(os.path.join(folder, f"{args.case}-{n}.bin")):
        with open(os.path.join(folder, f"{args.case}-{n}.bin"), "rb") as f:
            pictures.append(f.read())
        n += 1
    report = os.path.join(folder, args.case + ".report")
    if os.path.exists(report):
        with open(report, "rb") as f:
            return pictures, f.read()
    return pictures, None


def play(args):
    steps = read_case(args.cases, args.case)
    world_class = WORLDS[args.world]
    for words in steps:
        if words[0] in world_class.skips:
            print(f"skipped {args.case}: {world_class.skips[words[0]]}")
            return SKIPPED
    with world_class.desktop(args) as desktop:
        world = world_class(args, desktop)
        try:
            pictures, report = expected(world, args, desktop.tmp)
            if steps[0] == ["no", "screen"]:
                no_screen(world, report)
                return 0
            player = (WaylandPlayer if args.world == "wayland" else Player)(world, pictures)
            player.start()
            for words in steps:
                if words[0] != "see":
                    player.step(words)
            check(player.looks == len(pictures),
                  f"{player.looks} looks for the rig's {len(pictures)} pictures")
            player.quit()
        finally:
            world.close()
    print(f"ok  {args.case} on {args.world}: {len(pictures)} looks")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--world", choices=sorted(WORLDS), required=True)
    for name in ("probe", "rig", "cases"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--emulator")
    parser.add_argument("--scale", type=int, default=1, choices=sorted(WaylandWorld.OUTPUTS))
    parser.add_argument("case")
    args = parser.parse_args()
    try:
        return play(args)
    except Failure as failure:
        print("FAIL " + str(failure))
        return 1


if __name__ == "__main__":
    sys.exit(main())
