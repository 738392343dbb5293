"""A private X server for programs outside Python (bench/run.sh):

    python3 -m harness [--screen 1280x1024] [--wm [NAME]]     (with tools/ on PYTHONPATH)

prints one line, "DISPLAY XVFB_PID" (":N 1234"), once the server is ready,
then keeps it until its standard input closes or it is told to stop
(SIGTERM, SIGINT, SIGHUP), and stops it (and the window manager) then."""
import argparse
import os
import signal
import sys

from .desktop import WINDOW_MANAGERS, Desktop


def main():
    parser = argparse.ArgumentParser(prog="python3 -m harness", description=__doc__.split("\n")[0])
    parser.add_argument("--screen", default="1280x1024", help="WIDTHxHEIGHT (24-bit)")
    parser.add_argument("--wm", nargs="?", const="openbox", default=False,
                        choices=sorted(WINDOW_MANAGERS),
                        help="a window manager (openbox when none is named)")
    args = parser.parse_args()
    width, height = (int(v) for v in args.screen.split("x"))
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(0))
    desktop = Desktop(wm=args.wm, screen=(width, height), prefix="upswing-xserver-")
    try:
        if args.wm:
            desktop.start()
        else:
            desktop.start_xvfb()  # no X connection needed: no python3-xlib either
        print(desktop.display, desktop.xvfb.pid, flush=True)
        while os.read(sys.stdin.fileno(), 4096):
            pass
    finally:
        desktop.close()


if __name__ == "__main__":
    main()
