#!/usr/bin/env python3
"""Typed keys flooding a program under Wine: starts PROGRAM (its window
named NAME) on DISPLAY, under openbox when no window manager runs there
(full screen needs one), waits for its window, types COUNT keys through XTest
as fast as the server takes them, then Alt+Enter, and prints how long the
window took to go full screen after the last key (the flood drained) and the
process's resident memory before and after. One line per program.

  flood.py --display :N --name NAME [--count 3000] -- PROGRAM...
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from harness.x import XClient  # noqa: E402


def rss_mb(pid):
    """The resident memory of pid and its children (wine's loader starts
    the program's own process beneath it)."""
    total = 0
    pids = [str(pid)] + subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                                       text=True).stdout.split()
    for p in pids:
        try:
            with open(f"/proc/{p}/status") as f:
                total += next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
        except (FileNotFoundError, StopIteration):
            pass
    return total / 1024


def wait(what, condition, timeout, interval=0.005):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = condition()
        if found:
            return found
        time.sleep(interval)
    raise SystemExit(f"flood.py: {what} within {timeout} s")


def window_manager(x, env):
    """openbox on the display unless a window manager runs there: its
    process and settings folder to remove afterwards, or None."""
    if x.cardinals(x.root, "_NET_SUPPORTING_WM_CHECK"):
        return None
    config = tempfile.mkdtemp(prefix="upswing-flood-")  # openbox's stock settings
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=dict(env, XDG_CONFIG_HOME=config),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait("openbox", lambda: x.cardinals(x.root, "_NET_SUPPORTING_WM_CHECK"), 10)
    x.press("Shift_L", 10)  # the first XTest key changes the keymap: over with first
    time.sleep(0.3)
    return wm, config


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--display", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--count", type=int, default=3000)
    parser.add_argument("program", nargs="+")
    args = parser.parse_args()
    x = XClient(args.display)
    screen = x.geometry(x.root)[2]
    env = dict(os.environ, DISPLAY=args.display)
    wm = window_manager(x, env)
    program = subprocess.Popen(args.program, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        window = wait("its window", lambda: next(iter(x.find_windows(name=args.name)), None), 60)
        wait("its window shown", lambda: (x.geometry(window) or [0] * 5)[4], 30)
        time.sleep(2)  # past the title and the controllers' start
        x.focus(window)
        before = rss_mb(program.pid)
        start = time.monotonic()
        x.burst(args.count, 1)
        x.press("Alt_L+Return")
        typed = time.monotonic()
        wait("full screen", lambda: (x.geometry(window) or [0] * 3)[2] >= screen, 120)
        drained = time.monotonic()
        time.sleep(0.5)
        after = rss_mb(program.pid)
        print(f"{os.path.basename(args.program[-1])}: {args.count} keys typed in {typed - start:.2f} s, "
              f"full screen {drained - typed:.2f} s after, rss {before:.1f} -> {after:.1f} MB")
    finally:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()
        if wm is not None:
            wm[0].terminate()
            wm[0].wait(10)
            shutil.rmtree(wm[1], ignore_errors=True)


if __name__ == "__main__":
    main()
