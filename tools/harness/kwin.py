"""A third Wayland compositor for the Wayland tests: KDE's KWin, nested in
the test's own Xvfb through its X11 backend with the QPainter compositor
(KWIN_COMPOSE=Q: no GPU), at a whole or fractional scale (1.25, 1.5, 1.75:
it offers wp_fractional_scale_v1 and wp_viewporter). No D-Bus: KWin goes
on without its session services. What reaches the screen is KWin's output
window on that X server, read back through it, in device pixels.

    with Desktop(screen=(1408, 1100)) as desktop:
        kwin = KWin(desktop, scale=1.75, size=(800, 628))   # size in its units
        probe = desktop.spawn("probe", [probe_path], env=kwin.env)
        at = kwin.locate(expected, 15, scale=2)    # where the picture stands

The packaged binary carries a file capability (cap_sys_resource) that a
container's bounding set may lack, and exec then fails ("Operation not
permitted"); the harness runs a copy of it, which carries none.
"""
import os
import shutil

from .checks import check
from .weston import XWindowOutput


class KWin(XWindowOutput):
    """kwin_wayland on desktop's X server; env is what its clients get (no
    DISPLAY). The compositor is one of desktop's processes, stopped with it."""

    def __init__(self, desktop, scale=1, size=(1280, 1024), name="kwin"):
        binary = shutil.which("kwin_wayland")
        check(binary is not None, "kwin_wayland is installed (scripts/packages/test.txt)")
        self.scale, self.size = scale, size
        socket = self._runtime(desktop, name)
        copy = os.path.join(desktop.tmp, "kwin_wayland")
        shutil.copyfile(binary, copy)  # the bytes alone: no capability comes along
        os.chmod(copy, 0o755)
        env = dict(desktop.env, XDG_RUNTIME_DIR=self.runtime, KWIN_COMPOSE="Q")
        self.process = desktop.spawn(name, [
            copy, "--x11-display", desktop.display, "--socket", socket, "--scale", str(scale),
            "--width", str(size[0]), "--height", str(size[1]), "--no-lockscreen"], env=env)
        caption = f"KDE Wayland Compositor ({socket}) - Press right control key to grab input"
        geometry = self._wait_output("KWin", 30, name=caption)
        self.width, self.height = geometry[2], geometry[3]  # device pixels
        self._pointer_in()
