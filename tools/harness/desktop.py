"""One test's desktop: a private Xvfb, optionally a window manager (openbox,
fluxbox or icewm), the X connection that drives it, and every process the
test starts there."""
import os
import select
import shutil
import subprocess
import tempfile
import time

from .checks import Failure, check, log, wait_until
from .pictures import differences
from .processes import Process

SCREEN = (1280, 1024)

# The window managers a desktop can have, each run with its stock settings.
# HOME and XDG_CONFIG_HOME are the desktop's own folder, so whatever one
# reads or writes of its configuration (openbox: rc.xml from /etc/xdg;
# fluxbox: ~/.fluxbox, copied from /etc/X11/fluxbox at its first start;
# icewm: its private folder, here empty) stays inside it.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "fluxbox": ["fluxbox"],
    "icewm": ["icewm"],
}

# What a test's programs see of the environment: nothing of the desktop the
# test was started from, the sanitizers' options (CTest sets them).
_KEPT = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS")


class Desktop:
    """Start with start() or `with Desktop(...) as d:`; close() stops it all.
    Files (logs, saved pictures) go to d.tmp, removed on close unless kept."""

    def __init__(self, wm=False, screen=SCREEN, prefix="upswing-desktop-", screens=None,
                 server_args=()):
        """wm: False for none, True for openbox, or a name in WINDOW_MANAGERS."""
        self.wm = wm
        self.screen = screen
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.tmp,
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),  # openbox: the stock rc.xml
            "ICEWM_PRIVCFG": os.path.join(self.tmp, "icewm"),
            "XDG_RUNTIME_DIR": self.tmp,
            "LANG": "C.UTF-8",
        }
        self.env.update({k: os.environ[k] for k in _KEPT if k in os.environ})
        self.processes = []
        self.xvfb = None
        self.x = None
        self.screens = list(screens or [screen])  # several for ":N.1" and on
        self.server_args = list(server_args)  # Xvfb's further arguments (-auth, -extension ...)

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, kind, value, trace):
        self.close(keep=kind is not None)

    def start(self):
        self.start_xvfb()
        from .x import XClient  # python3-xlib, needed from here on only
        self.x = XClient(self.display)
        if self.wm:
            self.start_wm("openbox" if self.wm is True else self.wm)
        return self

    def start_xvfb(self):
        """Xvfb on the first free display number, which it reports through
        -displayfd; sets DISPLAY in self.env."""
        # (width, height) at 24 bits a pixel, or (width, height, depth)
        screens = [a for i, size in enumerate(self.screens)
                   for a in ("-screen", str(i), "%dx%dx%d" % (tuple(size) + (24,))[:3])]
        read_end, write_end = os.pipe()
        self.xvfb = Process(
            "xvfb", ["Xvfb", "-displayfd", str(write_end)] + screens +
            ["-nolisten", "tcp", "-noreset"] + list(self.server_args),
            self.env, self.tmp, stdout=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        self.processes.insert(0, self.xvfb)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not self.xvfb.alive():
                os.close(read_end)
                raise Failure("Xvfb did not report a display (%r)" % self.xvfb.stderr()[-500:])
            if select.select([read_end], [], [], min(left, 0.5))[0]:
                chunk = os.read(read_end, 16)
                check(chunk, "Xvfb reports its display")
                number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display

    def start_wm(self, name):
        """The window manager, stopped by close() as every process spawned."""
        argv = WINDOW_MANAGERS[name]
        check(shutil.which(argv[0], path=self.env["PATH"]),
              f"{argv[0]} is installed (scripts/packages/test.txt)")
        self.spawn(name, argv)
        wait_until(lambda: self.x.cardinals(self.x.root, "_NET_SUPPORTING_WM_CHECK"), 10,
                   what=f"{name} to manage the screen")
        # The first XTest key makes the server switch keyboards and tell every
        # client the keymap changed; the manager then grabs its key bindings
        # again. Get that over with before anything depends on a binding.
        self.x.press("Shift_L", 10)
        time.sleep(0.3)

    def spawn(self, name, argv, env=None, **kw):
        """Starts a program on this desktop (see Process); stopped by close()."""
        process = Process(name, argv, self.env if env is None else env, self.tmp, **kw)
        self.processes.append(process)
        return process

    def wait_window(self, timeout=15, process=None, viewable=True, **match):
        """The first window matching (see XClient.find_windows), once it is
        viewable; fails early if process ends first."""

        def found():
            if process is not None:
                check(process.alive(), "%s is running (exit %s, stderr %r)" % (
                    process.name, process.returncode, process.stderr()[-2000:]))
            for window in self.x.find_windows(**match):
                geometry = self.x.geometry(window)
                if geometry and (geometry[4] or not viewable):
                    return window
            return None

        return wait_until(found, timeout, 0.02, "the window (%s)" % match)

    def grab(self, window, x=0, y=0, width=None, height=None):
        """The window's pixels (or an area of it) as the X server holds them;
        None while it cannot be read (not mapped yet, gone)."""
        return self.x.grab(window, x, y, width, height)

    def wait_picture(self, window, expected_rgb, what, timeout=10, interval=0.05, area=None):
        """Waits until the window (or the area (x, y, width, height) of it)
        shows exactly expected_rgb; returns that picture. On failure the last
        picture is saved next to the logs and the first differences named."""
        x, y, width, height = area or (0, 0, None, None)
        last = [None]

        def shows():
            pic = self.grab(window, x, y, width, height)
            last[0] = pic
            return pic is not None and len(pic.rgb) == len(expected_rgb) and \
                pic.rgb == expected_rgb

        try:
            wait_until(shows, timeout, interval, what)
        except Failure:
            pic = last[0]
            if pic is None:
                raise Failure(f"{what}: the picture could not be read")
            if len(pic.rgb) != len(expected_rgb):
                raise Failure(f"{what}: the picture is {pic.width} x {pic.height}, "
                              f"not the size expected")
            n, first = differences(expected_rgb, pic)
            path = pic.save(self.tmp, "mismatch")
            raise Failure(f"{what}: {n} pixels differ, first {first} (picture in {path})")
        return last[0]

    def close(self, keep=False):
        """Stops every process, the X server last; removes the files unless keep."""
        if self.x:
            self.x.close()
        for process in reversed(self.processes):
            process.stop()
        if keep:
            log(f"files in {self.tmp}")
            return
        # A child on its way out (a sanitized program, wine's server) can still
        # write a file as the folder goes, leaving it behind: look again.
        for _ in range(10):
            shutil.rmtree(self.tmp, ignore_errors=True)
            if not os.path.exists(self.tmp):
                break
            time.sleep(0.1)
