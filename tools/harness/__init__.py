"""A private desktop for tests that need a real X server: Xvfb on a display
number it picks itself, a window manager when asked (openbox, fluxbox or
icewm), the processes a test starts (each in its own process group, all
stopped at the end), one connection that types keys and reads pictures, and
the 16 colours the program must show.

    with Desktop(wm=True) as desktop:
        game = desktop.spawn("upswing", [app])
        window = desktop.wait_window(pid=game.pid)
        desktop.x.press("space")
        desktop.wait_picture(window, expected_rgb, "the title")

README.md here says more (tests and bench/ both start their desktops here). The X driver (harness.x) needs Debian's
python3-xlib; everything else here is plain Python, so the display alone
(python3 -m harness) starts on any interpreter.
"""
from .checks import Failure, check, log, run_test, wait_until
from .desktop import Desktop
from .pictures import (BLACK, INDEX_OF, PALETTE, Picture, differences, placed, rgb_of,
                       scaled_2x)
from .processes import Process

__all__ = ["BLACK", "Desktop", "Failure", "INDEX_OF", "PALETTE", "Picture", "Process",
           "check", "differences", "log", "placed", "rgb_of", "run_test", "scaled_2x",
           "wait_until"]
