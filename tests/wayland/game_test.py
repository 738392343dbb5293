#!/usr/bin/env python3
"""The real program on weston, as the end-to-end cases see it on X11: the
same cases (tests/e2e/run_case.py) on a session whose screen is weston's
output window, each picture read back in whole blocks of the output's scale
(a block of more than one colour fails the look).

  game_test.py CASE --scale N --app upswing --player P --font F --source DIR

Cases: title_full_screen (the title exact in the window, Alt+Enter: the whole
output at the largest whole scale centred on black, and back), stage_crash
and esc_title (run_case.py's own).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
sys.path.insert(0, os.path.join(here, "..", "..", "tools"))
import run_case  # noqa: E402
import session  # noqa: E402
from harness import Desktop, Failure, Picture, check, log, placed, wait_until  # noqa: E402
from harness.weston import BACKGROUND, Weston  # noqa: E402
from wayland_test import OUTPUTS  # noqa: E402

W, H = session.W, session.H


class WaylandSession(session.Session):
    """The e2e session with weston's output for the screen."""

    def __init__(self, args):
        self.scale = args.scale
        super().__init__(args)
        self.at = None

    def make_desktop(self):
        # No window manager: weston is the desktop. Made in place of the
        # session's own, whose folder would otherwise stay behind.
        w, h = OUTPUTS[self.scale]
        return Desktop(screen=(w * self.scale + 8, h * self.scale), prefix="upswing-wayland-game-")

    def start_desktop(self):
        self.desktop.start()
        self.weston = Weston(self.desktop, scale=self.scale, size=OUTPUTS[self.scale])

    def start_game(self, wait_title=True, env=None):
        self.game = self.spawn("upswing", [self.args.app], env or self.weston.env)
        self.at = self.weston.locate(self.expected_title_rgb(),
                                     self.WINDOW_SECONDS + self.TITLE_SECONDS,
                                     what="the title")
        log(f"game pid {self.game.pid}, picture at {self.at}")

    def geom(self, window=None):
        x, y, k = self.at
        return (x, y, W * k, H * k, True)

    def grab(self, x=0, y=0, w=W, h=H, window=None):
        self.grabs += 1
        pic = self.weston.picture(self.at)
        check(pic is not None, "every game pixel shown as a block of one colour")
        if (x, y, w, h) == (0, 0, W, H):
            return pic
        rows = [pic.rgb[3 * (W * row + x):3 * (W * row + x + w)] for row in range(y, y + h)]
        return Picture(w, h, b"".join(rows))

    def wait_picture(self, expected_rgb, timeout, what, screen=False):
        self.grabs += 1
        if not screen:
            return self.weston.wait_blocks(self.at, expected_rgb, what, timeout)
        want = placed(expected_rgb, W, H, self.weston.width, self.weston.height)
        try:
            wait_until(lambda: self.weston.grab().rgb == want, timeout, 0.05, what)
        except Failure:
            path = self.weston.grab().save(self.tmp, "output")
            raise Failure(f"{what}: not the picture centred on black ({path})")

    def window_exists(self):
        """Gone once the picture's place shows only weston's background
        (asked once the program has ended: weston repaints within moments)."""
        def gone():
            pic = self.weston.grab(self.at[0], self.at[1], W * self.at[2], H * self.at[2])
            return set(pic.rgb) == set(BACKGROUND)
        try:
            wait_until(gone, 2, 0.05, "weston to repaint where the window was")
            return False
        except Failure:
            return True


def case_title_full_screen(s):
    s.start_desktop()
    s.start_game()
    title = s.expected_title_rgb()
    for _ in range(2):
        s.combo("Alt_L", "Return")
        s.wait_picture(title, 5, "the title full screen", screen=True)
        s.combo("Alt_L", "Return")
        s.at = s.weston.locate(title, 5, what="the title back in the window")
    check(s.game.stderr() == b"", f"nothing on stderr ({s.game.stderr()!r})")
    s.tap("Escape")
    check(s.wait_exit(3) == 0, "Esc on the title ends the program with status 0")


CASES = {"title_full_screen": case_title_full_screen,
         "stage_crash": run_case.CASES["stage_crash"],
         "esc_title": run_case.CASES["esc_title"]}


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--scale", type=int, default=1, choices=sorted(OUTPUTS))
    parser.add_argument("--seconds", type=float, default=60)
    for a in ("app", "player", "font", "source"):
        parser.add_argument("--" + a, required=True)
    parser.add_argument("--sanitized", action="store_true")
    session.play_case(CASES, parser.parse_args(), WaylandSession)


if __name__ == "__main__":
    main()
