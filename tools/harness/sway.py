"""A second Wayland compositor for the Wayland tests: sway on wlroots'
headless backend with the pixman renderer (no GPU, no X server, no input
devices), its own config, runtime folder and socket, one output. It offers
what weston does not: server-side decorations (xdg-decoration) and an IPC
that tells what it made of a window. What reaches the screen is read back
with grim (screencopy), in device pixels.

    with Sway(size=(1280, 1024)) as sway:
        probe = sway.spawn("probe", [probe_path], stdout=subprocess.PIPE)
        at = sway.locate(expected, 15)          # where the picture stands
        keyboard = sway.keyboard()              # wait for the client's keyboard, then
        keyboard.type("\x1b")                  # through a virtual keyboard
        sway.msg("fullscreen enable")           # no keyboard: ask sway instead
"""
import ctypes
import glob
import json
import os
import shutil
import subprocess
import tempfile

from .checks import check, wait_until
from .pictures import Picture
from .processes import Process
from .weston import Output

# The desktop's background: sway's own clear colour is a grey close to the
# palette's; this one no game pixel has.
BACKGROUND = (0x20, 0x30, 0x40)

_CONFIG = """\
xwayland disable
output HEADLESS-1 mode {w}x{h} scale {scale} bg #{r:02x}{g:02x}{b:02x} solid_color
default_floating_border normal
focus_on_window_activation focus
"""

_CLONE_NEWUSER = 0x10000000
_libc = ctypes.CDLL(None, use_errno=True)


def _not_root():
    """sway refuses to start as root (it could take root back). The test
    may well be root (CI is): sway then runs in a user namespace of its own,
    where it is nobody and cannot become root again, and still owns what it
    creates in the test's folder."""
    if os.geteuid() == 0 and _libc.unshare(_CLONE_NEWUSER) != 0:
        os._exit(126)


def can_start():
    """Whether sway can start here: as root, only where this process may make
    a user namespace (a container's seccomp rules may forbid it); the answer
    comes from a child that tries."""
    if os.geteuid() != 0:
        return True
    pid = os.fork()
    if pid == 0:
        os._exit(0 if _libc.unshare(_CLONE_NEWUSER) == 0 else 1)
    return os.waitpid(pid, 0)[1] == 0


class Sway(Output):
    """sway headless; env is what its clients get (no DISPLAY). Start with
    `with Sway(...) as sway:`; its folder (config, runtime, logs, saved
    pictures) goes at the end unless a failure keeps it."""

    def __init__(self, size=(1280, 1024), scale=1, prefix="upswing-sway-", rules=""):
        """rules: more lines for sway's config (for_window and the like)."""
        self.size, self.scale = size, scale
        self.width, self.height = size[0] * scale, size[1] * scale  # device pixels
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        self.processes = []
        self.runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(self.runtime, 0o700)
        for tool in ("sway", "swaymsg", "grim"):
            check(shutil.which(tool), f"{tool} is installed (scripts/packages/test.txt)")
        config = os.path.join(self.tmp, "sway.config")
        with open(config, "w") as f:
            r, g, b = BACKGROUND
            f.write(_CONFIG.format(w=self.width, h=self.height, scale=scale, r=r, g=g, b=b))
            f.write(rules)
        base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp,
                "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8"}
        base.update({k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")})
        self.process = None
        self._base = base
        self._config = config
        self.env = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close(keep=True)
            raise
        return self

    def __exit__(self, kind, value, trace):
        self.close(keep=kind is not None)

    def start(self):
        env = dict(self._base, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1", WLR_HEADLESS_OUTPUTS="1")
        self.process = self.spawn("sway", ["sway", "--config", self._config], env=env,
                                  setup=_not_root)

        def sockets():
            check(self.process.alive(), "sway is running (%r)" % self.process.stderr()[-1500:])
            ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
            wayland = [p for p in glob.glob(os.path.join(self.runtime, "wayland-*"))
                       if not p.endswith(".lock")]
            return ipc and wayland and (ipc[0], os.path.basename(wayland[0]))

        ipc, socket = wait_until(sockets, 20, 0.05, "sway's sockets")
        self.env = dict(self._base, WAYLAND_DISPLAY=socket, SWAYSOCK=ipc)
        # The output up, at its size, before anyone looks at it.
        wait_until(lambda: self._output_ready(), 20, 0.05, "sway's output")
        return self

    def _output_ready(self):
        outputs = self.msg("-t", "get_outputs")
        return outputs and outputs[0]["active"] and \
            (outputs[0]["rect"]["width"], outputs[0]["rect"]["height"]) == tuple(self.size)

    def spawn(self, name, argv, env=None, **kw):
        """Starts a program on this compositor (see Process); stopped by close()."""
        process = Process(name, argv, self.env if env is None else env, self.tmp, **kw)
        self.processes.append(process)
        return process

    def msg(self, *args):
        """swaymsg's answer (JSON, parsed): a command's results, or with
        "-t", "get_tree" and the like what sway holds."""
        done = subprocess.run(["swaymsg", "--raw"] + list(args), env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
        check(done.returncode in (0, 2), "swaymsg %s: %r" % (" ".join(args), done.stderr))
        return json.loads(done.stdout) if done.stdout.strip() else None

    def command(self, text):
        """Runs a sway command; fails unless sway says it succeeded."""
        results = self.msg(text)
        check(results and all(r.get("success") for r in results), f"sway: {text}: {results}")

    def keyboard(self):
        """A virtual keyboard (wtype's, reading what to type from its stdin),
        added to the seat now; type(text) types once the caller has seen its
        client take the keyboard (typed at once, the keys could come before
        the client bound the new keyboard), and takes it away again."""
        check(shutil.which("wtype"), "wtype is installed (scripts/packages/test.txt)")
        return _Keyboard(self.spawn("wtype", ["wtype", "-"], stdin=subprocess.PIPE))

    def views(self, node=None):
        """Every window (view) in sway's tree, floating ones included."""
        node = node or self.msg("-t", "get_tree")
        found = [node] if node.get("type") in ("con", "floating_con") and node.get("pid") else []
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            found += self.views(child)
        return found

    def grab(self, x=0, y=0, width=None, height=None):
        """The output (or part of it) in device pixels, as sway composites it."""
        done = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=10)
        check(done.returncode == 0, "grim reads the output (%r)" % done.stderr)
        pic = _ppm(done.stdout)
        if (x, y, width, height) == (0, 0, None, None):
            return pic
        width, height = width or pic.width - x, height or pic.height - y
        rows = [pic.rgb[3 * ((y + r) * pic.width + x):3 * ((y + r) * pic.width + x + width)]
                for r in range(height)]
        return Picture(width, height, b"".join(rows))

    def close(self, keep=False):
        """Stops every process, sway last; removes the folder unless keep."""
        for process in reversed(self.processes):
            process.stop()
        if keep:
            print(f"files in {self.tmp}", flush=True)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)


class _Keyboard:
    def __init__(self, process):
        self.process = process

    def type(self, text):
        self.process.popen.stdin.write(text.encode())
        self.process.popen.stdin.close()
        status = self.process.wait(10)
        check(status == 0, "wtype types (status %s, %r)" % (status, self.process.stderr()))


def _ppm(data):
    """A binary PPM (P6, 8 bits) as a Picture."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    check(fields[0] == b"P6" and fields[3] == b"255", "grim writes an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    rgb = data[at + 1:at + 1 + 3 * width * height]
    check(len(rgb) == 3 * width * height, "grim's picture is whole")
    return Picture(width, height, rgb)
