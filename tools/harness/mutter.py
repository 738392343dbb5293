"""GNOME's compositor for the Wayland tests: mutter nested in the test's own
Xvfb (one dummy monitor of the size asked, at scale 1 or 2), Wayland only,
in a D-Bus session of its own (dbus-run-session), which it cannot start
without. It offers no xdg-decoration: the window draws its own title bar,
as on the desktop most players have. What reaches the screen is mutter's
window on that X server, read back through it, in device pixels.

    with Desktop(screen=(1408, 1100)) as desktop:
        mutter = Mutter(desktop, scale=2, size=(1400, 1100))   # device pixels
        probe = desktop.spawn("probe", [probe_path], env=mutter.env)
        at = mutter.locate(expected, 15)
"""
import os
import shutil

from .checks import check
from .weston import XWindowOutput


class Mutter(XWindowOutput):
    """mutter --nested on desktop's X server; env is what its clients get
    (no DISPLAY). One of desktop's processes (its own group, D-Bus with it),
    stopped with it."""

    def __init__(self, desktop, scale=1, size=(1400, 1100), name="mutter"):
        for tool in ("mutter", "dbus-run-session"):
            check(shutil.which(tool), f"{tool} is installed (scripts/packages/test.txt)")
        self.scale = scale
        socket = self._runtime(desktop, name)
        env = dict(desktop.env, XDG_RUNTIME_DIR=self.runtime,
                   MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % tuple(size),
                   MUTTER_DEBUG_DUMMY_MONITOR_SCALES=str(scale))
        self.process = desktop.spawn(name, [
            "dbus-run-session", "--", "mutter", "--nested", "--wayland", "--no-x11",
            "--wayland-display", socket], env=env)
        geometry = self._wait_output("mutter", 30, name="mutter", depth=1)
        self.width, self.height = geometry[2], geometry[3]  # device pixels
        self._pointer_in()
