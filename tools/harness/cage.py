"""A kiosk for the Wayland tests: cage, which shows one program full screen
on its output, on wlroots' X11 backend (an X window on the test's own Xvfb)
with the pixman renderer. What reaches the screen is that window, read back
through the X server, in device pixels.

cage refuses to run as root, and, built with Xwayland, reserves an X display
of its own at start (a lock file in /tmp, a socket in /tmp/.X11-unix and one
in the abstract namespace), where the other tests' X servers pick theirs.
So it runs in namespaces of its own: a user namespace where it is an
ordinary user (uid 1000, the test's own uid outside), a network namespace
(abstract sockets of its own) and a mount namespace whose /tmp is a private
tmpfs holding only the test's folder, the program's (where it is in /tmp)
and the test's X server's socket. The machine sees nothing of it.

    with Desktop(screen=(1032, 768)) as desktop:
        cage = Cage(desktop)
        app = cage.spawn("probe", [probe_path])   # cage -- probe, in its namespaces
        at = cage.locate(expected, 15)
"""
import ctypes
import os
import shutil

from .checks import check, wait_until
from .weston import XWindowOutput

_CLONE_NEWNS, _CLONE_NEWUSER, _CLONE_NEWNET = 0x00020000, 0x10000000, 0x40000000
_MS_BIND, _MS_REC, _MS_PRIVATE = 0x1000, 0x4000, 0x40000
_O_PATH = 0o10000000
_INSIDE = 1000  # cage's uid and gid in its user namespace
_libc = ctypes.CDLL(None, use_errno=True)

# wlroots' X11 backend opens its output window at this size.
OUTPUT = (1024, 768)


def _write(path, text):
    with open(path, "w") as f:
        f.write(text)


def _mount(source, target, kind, flags, data=None):
    if _libc.mount(source and source.encode(), target.encode(), kind and kind.encode(),
                   ctypes.c_ulong(flags), data and data.encode()) != 0:
        raise OSError(ctypes.get_errno(), "mount " + target)


def _top_of(path):
    """The entry of /tmp that path is in, None for a path outside /tmp."""
    parts = os.path.realpath(path).split(os.sep)
    return os.sep.join(parts[:3]) if parts[1:2] == ["tmp"] and len(parts) > 2 else None


def _private_world(kept, x_socket):
    """In the child, before exec: the namespaces of the module's text, with
    the entries of /tmp in `kept` and x_socket seen through. Exits 126 where
    they cannot be had."""
    try:
        uid, gid = os.geteuid(), os.getegid()
        if _libc.unshare(_CLONE_NEWUSER | _CLONE_NEWNS | _CLONE_NEWNET) != 0:
            os._exit(126)
        _write("/proc/self/setgroups", "deny")
        _write("/proc/self/uid_map", f"{_INSIDE} {uid} 1")
        _write("/proc/self/gid_map", f"{_INSIDE} {gid} 1")
        _mount(None, "/", None, _MS_REC | _MS_PRIVATE)
        # Held open in this namespace, they stay reachable under the tmpfs.
        keep = [(path, os.open(path, _O_PATH)) for path in kept]
        keep_socket = os.open(x_socket, _O_PATH)
        _mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777")
        for path, fd in keep:
            if os.path.isdir(f"/proc/self/fd/{fd}"):
                os.mkdir(path)
            else:
                open(path, "w").close()
            _mount(f"/proc/self/fd/{fd}", path, None, _MS_BIND)
            os.close(fd)
        os.mkdir("/tmp/.X11-unix", 0o1777)
        open(x_socket, "w").close()
        _mount(f"/proc/self/fd/{keep_socket}", x_socket, None, _MS_BIND)
        os.close(keep_socket)
    except OSError:
        os._exit(126)


def can_start():
    """Whether cage's namespaces can be made here (a container's seccomp
    rules may forbid them); the answer comes from a child that tries."""
    pid = os.fork()
    if pid == 0:
        os._exit(0 if _libc.unshare(_CLONE_NEWUSER | _CLONE_NEWNS | _CLONE_NEWNET) == 0 else 1)
    return os.waitpid(pid, 0)[1] == 0


class Cage(XWindowOutput):
    """cage on desktop's X server, started with the one program it shows
    (spawn()). The compositor is one of desktop's processes, stopped with it."""

    def __init__(self, desktop, name="cage"):
        check(shutil.which("cage"), "cage is installed (scripts/packages/test.txt)")
        self.desktop, self.name = desktop, name
        self.tmp = desktop.tmp  # where a failed look saves the output
        self.runtime = os.path.join(desktop.tmp, name + "-runtime")
        os.mkdir(self.runtime, 0o700)
        number = desktop.display.lstrip(":").split(".")[0]
        self._x_socket = f"/tmp/.X11-unix/X{number}"
        check(os.path.exists(self._x_socket), "the X server's socket is " + self._x_socket)
        self.env = dict(desktop.env, XDG_RUNTIME_DIR=self.runtime, WLR_BACKENDS="x11",
                        WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        self.process = None
        self.window = None
        self.width, self.height = OUTPUT

    def spawn(self, name, argv, **kw):
        """cage showing argv (its stdout and the like as Process takes them);
        returns once cage's output window is up."""
        kept = sorted({top for top in (_top_of(self.desktop.tmp), _top_of(argv[0])) if top})
        socket = self._x_socket
        self.process = self.desktop.spawn(name, ["cage", "--"] + list(argv), env=self.env,
                                          setup=lambda: _private_world(kept, socket), **kw)

        def output():
            check(self.process.alive(), "cage is running (%r)" % self.process.stderr()[-1500:])
            for window in self.desktop.x.find_windows(depth=1):
                geometry = self.desktop.x.geometry(window)
                if geometry and geometry[4] and geometry[2:4] == OUTPUT:
                    return window
            return None

        self.window = wait_until(output, 20, 0.05, "cage's output window")
        return self.process
