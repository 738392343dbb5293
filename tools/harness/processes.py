"""Processes a desktop test starts: each in a process group of its own, its
output in files next to the test's other logs, stopped group and all at the
end. A child also dies if the test itself is killed (PR_SET_PDEATHSIG), so a
CTest timeout leaves no X server behind."""
import ctypes
import os
import select
import signal
import subprocess
import time

from .checks import Failure

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _child_setup():
    os.setsid()
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


class Process:
    """One child. stdout and stderr go to NAME.out and NAME.err in folder
    unless given (subprocess.PIPE, DEVNULL or a file)."""

    def __init__(self, name, argv, env, folder, stdin=None, stdout=None, stderr=None,
                 pass_fds=(), executable=None, setup=None):
        """executable: the file to run when argv[0] is not it; setup: called
        in the child before it runs (resource limits, say)."""
        self.name = name
        self.out_path = os.path.join(folder, name + ".out")
        self.err_path = os.path.join(folder, name + ".err")
        files = []
        if stdout is None:
            stdout = open(self.out_path, "wb")
            files.append(stdout)
        if stderr is None:
            stderr = open(self.err_path, "wb")
            files.append(stderr)

        def child_setup():
            _child_setup()
            if setup:
                setup()

        self.popen = subprocess.Popen(
            argv, executable=executable, env=env, preexec_fn=child_setup, pass_fds=pass_fds,
            stdin=subprocess.DEVNULL if stdin is None else stdin, stdout=stdout, stderr=stderr)
        for f in files:
            f.close()
        self.pid = self.popen.pid
        self.started = time.monotonic()
        self._pending = b""  # stdout read but not yet a whole line (lines())

    def alive(self):
        return self.popen.poll() is None

    def lines(self, deadline):
        """The lines the child prints on its piped stdout within `deadline`
        seconds (fewer at the end of its output); a line not yet ended waits
        for the next call."""
        out, end = [], time.monotonic() + deadline
        stdout = self.popen.stdout
        while True:
            while b"\n" in self._pending:
                line, self._pending = self._pending.split(b"\n", 1)
                out.append(line.decode())
            left = end - time.monotonic()
            if left <= 0 or not select.select([stdout], [], [], left)[0]:
                return out
            chunk = os.read(stdout.fileno(), 4096)
            if not chunk:
                return out
            self._pending += chunk

    def wait(self, timeout):
        """The exit status, or None if it still runs after timeout seconds."""
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    @property
    def returncode(self):
        return self.popen.returncode

    def kill(self, sig=signal.SIGKILL):
        """Sends sig to the process alone (not its group)."""
        if self.alive():
            os.kill(self.pid, sig)

    def stop(self):
        """Ends the process and everything in its group: SIGTERM, then SIGKILL."""
        for sig in (signal.SIGTERM, signal.SIGKILL):
            try:
                os.killpg(self.pid, sig)
            except ProcessLookupError:
                break
            if self.wait(1.0) is not None and not self._group_left():
                break
        self.wait(1.0)
        for stream in (self.popen.stdin, self.popen.stdout, self.popen.stderr):
            if stream:
                stream.close()

    def _group_left(self):
        try:
            os.killpg(self.pid, 0)
            return True
        except ProcessLookupError:
            return False

    def stdout(self):
        return _read(self.out_path)

    def stderr(self):
        return _read(self.err_path)

    def cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wakeups(self):
        """How often the process's main thread has blocked and woken again
        (its voluntary context switches): a count, whatever the machine's
        load."""
        with open(f"/proc/{self.pid}/task/{self.pid}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
        raise Failure(f"{self.name}: no context switches in /proc")

    def wait_idle(self, timeout):
        """Waits until the process has used no CPU for 0.2 s (it has digested
        its input); returns the seconds that took."""
        t, last = time.monotonic(), self.cpu_seconds()
        while True:
            time.sleep(0.2)
            now = self.cpu_seconds()
            if now - last <= 0.011:
                return time.monotonic() - t
            last = now
            if time.monotonic() - t >= timeout:
                raise Failure(f"{self.name} settles within {timeout} s")

    def rss_kb(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return None


def _read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""
