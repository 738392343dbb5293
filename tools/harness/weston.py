"""A nested Wayland compositor for the Wayland tests: weston on the test's
own Xvfb through its X11 backend (which gives it a seat: XTest keys and
pointer reach its clients), with the pixman renderer, a private runtime
folder and socket, one output at scale 1 or 2. What reaches the screen is
weston's output window on that X server, read back through it.

    with Desktop(screen=(1608, 1200)) as desktop:   # an 8 pixel strip beside the output
        weston = Weston(desktop, scale=2, size=(800, 600))
        game = desktop.spawn("upswing", [app], env=weston.env)
        at = weston.locate(expected, 15)        # where the picture stands
        weston.wait_blocks(at, expected, "the title")
"""
import os
import shutil

from .checks import Failure, check, log, wait_until
from .pictures import Picture

# The desktop's background: a colour no game pixel has, so the picture's
# black border is never taken for background.
BACKGROUND = (0x20, 0x30, 0x40)

_INI = """\
[core]
idle-time=0
require-input=false

[shell]
background-color=0xff{r:02x}{g:02x}{b:02x}
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
"""


class Output:
    """Where the 640 x 480 picture stands on a compositor's output and what it
    shows, read the same way on every compositor the harness starts: from
    its grab() (device pixels), at its scale, saving what it saw in its tmp
    when a look fails."""

    def locate(self, indexes_rgb, timeout, scale=None, what="the picture", height=480):
        """(x, y, scale) of the 640 x 480 picture (RGB bytes) on the output,
        drawn at `scale` device pixels a game pixel (the output's scale unless
        given), once it is there exactly (its first `height` rows, when only
        those are known)."""
        k = scale or self.scale
        rows = [upscale_row(indexes_rgb[3 * 640 * y:3 * 640 * (y + 1)], k) for y in range(height)]
        # The row that tells most apart: the one with most colour changes.
        key = max(range(height), key=lambda y: changes(rows[y]))
        known = indexes_rgb[:3 * 640 * height]

        def found():
            pic = self.grab()
            for dy in range(pic.height):
                line = pic.rgb[3 * pic.width * dy:3 * pic.width * (dy + 1)]
                at = line.find(rows[key])
                while at >= 0:
                    if at % 3 == 0:
                        x, y = at // 3, dy - key * k
                        if y >= 0 and blocks(pic, x, y, k, height=height) == known:
                            return (x, y, k)
                    at = line.find(rows[key], at + 1)
            return None

        try:
            return wait_until(found, timeout, 0.1, what + " on the output")
        except Failure:
            path = self.grab().save(self.tmp, "output")
            raise Failure(f"{what} is not on the output at {k} device pixels a game pixel "
                          f"(output in {path})")

    def picture(self, at):
        """The 640 x 480 picture at `at` as game pixels, or None where a
        block of k x k device pixels is not one colour."""
        x, y, k = at
        pic = self.grab(x, y, 640 * k, 480 * k)
        rgb = blocks(pic, 0, 0, k)
        return Picture(640, 480, rgb) if rgb is not None else None

    def wait_blocks(self, at, expected_rgb, what, timeout=10):
        """Waits until the picture at `at` shows exactly expected_rgb, each
        game pixel a block of one colour."""
        last = [None]

        def shows():
            pic = self.picture(at)
            last[0] = pic
            return pic is not None and pic.rgb == expected_rgb

        try:
            wait_until(shows, timeout, 0.05, what)
        except Failure:
            path = self.grab().save(self.tmp, "output")
            raise Failure(f"{what}: not shown exactly at {at} (output in {path})")
        return last[0]


class XWindowOutput(Output):
    """An output that is a window on desktop's X server (a nested
    compositor's): self.desktop, self.window, self.width, self.height."""

    def grab(self, x=0, y=0, width=None, height=None):
        """The output (or part of it) in device pixels, as the X server shows it."""
        pic = self.desktop.x.grab(self.window, x, y, width or self.width, height or self.height)
        check(pic is not None, "the compositor's output can be read")
        return pic

    def _runtime(self, desktop, name):
        """A runtime folder of the compositor's own and the name of its
        socket there; self.env is what its clients get (no DISPLAY: a client
        that fell back to X11 would not pass for one on Wayland)."""
        self.desktop = desktop
        self.tmp = desktop.tmp  # where a failed look saves the output
        self.runtime = os.path.join(desktop.tmp, name + "-runtime")
        os.mkdir(self.runtime, 0o700)
        socket = "wayland-" + name
        self.env = {k: v for k, v in desktop.env.items() if k != "DISPLAY"}
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=socket)
        return socket

    def _wait_output(self, what, timeout, viewable=True, **find):
        """Waits for the compositor's socket and then its output window on the
        X server (find_windows(**find), the first; viewable: mapped, with its
        geometry's last field set); sets self.window, returns its geometry."""
        socket = os.path.join(self.runtime, self.env["WAYLAND_DISPLAY"])

        def output():
            check(self.process.alive(), "%s is running (%r)" % (what, self.process.stderr()[-1500:]))
            if not os.path.exists(socket):
                return None
            windows = self.desktop.x.find_windows(**find)
            geometry = windows and self.desktop.x.geometry(windows[0])
            return geometry and (geometry[4] or not viewable) and (windows[0], geometry)

        self.window, geometry = wait_until(output, timeout, 0.05, what + "'s output window")
        return geometry

    def _pointer_in(self):
        """The pointer into the output from the strip beside it (the X screen
        is to be wider than the output): with no window manager the keys go
        to the X window under the pointer."""
        check(self.desktop.screen[0] > self.width, "the X screen is wider than the output")
        self.desktop.x.motion(self.width + 1, 0)
        self.desktop.x.motion(self.width // 2, self.height - 1)


class Weston(XWindowOutput):
    """weston on desktop's X server; env is what its clients get (no
    DISPLAY: a client that fell back to X11 would not pass for one on
    Wayland). The compositor is one of desktop's processes, stopped with it."""

    def __init__(self, desktop, scale=1, size=(1280, 1024), name="weston"):
        weston = shutil.which("weston")
        check(weston is not None, "weston is installed (scripts/packages/test.txt)")
        self.scale, self.size = scale, size
        socket = self._runtime(desktop, name)
        ini = os.path.join(desktop.tmp, name + ".ini")
        with open(ini, "w") as f:
            r, g, b = BACKGROUND
            f.write(_INI.format(r=r, g=g, b=b))
        self.process = desktop.spawn(name, [
            weston, "--backend=x11-backend.so", "--use-pixman", "--socket=" + socket,
            "--width=%d" % size[0], "--height=%d" % size[1], "--scale=%d" % scale,
            "--output-count=1", "--config=" + ini], env=dict(desktop.env, XDG_RUNTIME_DIR=self.runtime))
        self._wait_output("weston", 20, viewable=False, name="Weston Compositor - screen0")
        self.width, self.height = size[0] * scale, size[1] * scale  # device pixels
        # weston follows the pointer from its entering the output window:
        # bring it in from the strip of screen to the right of the output
        # (the X server's screen is to be a little wider than the output).
        # Not before the shell has painted its background: a pointer that
        # came in earlier was lost (weston then sends no client a pointer
        # event at all, however the pointer moves on).
        check(desktop.screen[0] > self.width, "the X screen is wider than weston's output")
        # (Two far corners: weston's own cursor may stand on one of them.) A
        # shell that never paints leaves the cases to find that out.
        corners = ((0, 0), (self.width - 1, self.height - 1))
        try:
            wait_until(lambda: any(self.grab(x, y, 1, 1).at(0, 0) == BACKGROUND
                                   for x, y in corners), 10, 0.05,
                       "weston's background on its output")
        except Failure as failure:
            log(f"going on without it: {failure}")
        desktop.x.motion(self.width + 1, 0)
        desktop.x.motion(0, 0)


def upscale_row(rgb, k):
    """One row of RGB pixels, each k device pixels wide."""
    if k == 1:
        return bytes(rgb)
    out = bytearray(len(rgb) * k)
    for i in range(k):  # slices do it in C: a few per row, not one per pixel
        for c in range(3):
            out[3 * i + c::3 * k] = rgb[c::3]
    return bytes(out)


def changes(row):
    return sum(1 for i in range(3, len(row), 3) if row[i:i + 3] != row[i - 3:i])


def blocks(pic, x, y, k, width=640, height=480):
    """The width x height game pixels whose k x k blocks start at (x, y) of
    pic, as RGB bytes; None when any block is not one colour or the area
    leaves the picture."""
    if x < 0 or y < 0 or x + width * k > pic.width or y + height * k > pic.height:
        return None
    out = []
    stride = 3 * pic.width
    for gy in range(height):
        top = (y + gy * k) * stride
        first = pic.rgb[top + 3 * x:top + 3 * (x + width * k)]
        for i in range(1, k):
            o = top + i * stride
            if pic.rgb[o + 3 * x:o + 3 * (x + width * k)] != first:
                return None
        pixels = bytearray(3 * width)
        for c in range(3):
            pixels[c::3] = first[c::3 * k]
        if k > 1 and upscale_row(pixels, k) != first:
            return None
        out.append(bytes(pixels))
    return b"".join(out)
