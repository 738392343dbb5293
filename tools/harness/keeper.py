"""A window manager's stand-in that keeps every window at a size of its own,
as a tiling manager does: it takes the screen's SubstructureRedirect, maps
each window that asks to be mapped at its size, and leaves every later
request to change it unanswered (no manager has to grant one). It names
itself nowhere (no _NET_SUPPORTING_WM_CHECK): a client sees no manager it
could ask for anything.

    python3 -m harness.keeper WIDTH HEIGHT      (DISPLAY set; tools/ on PYTHONPATH)

prints "ready" once it holds the screen and runs until it is stopped."""
import sys

from Xlib import X, display


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    d = display.Display()
    d.set_error_handler(lambda *args: None)  # a window gone before we got to it
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureRedirectMask)
    d.sync()
    print("ready", flush=True)
    while True:
        e = d.next_event()
        if e.type == X.MapRequest:
            e.window.configure(width=width, height=height)
            e.window.map()
            d.flush()


if __name__ == "__main__":
    main()
