#!/usr/bin/env python3
"""The Windows build's real programs under Wine, on the shared desktop
harness (Xvfb with openbox): the end-to-end cases of tests/e2e where Wine
must behave as Linux does, plus what only the Windows build can get wrong
(the contract's cases run on the Windows build too: tests/contract).
Each case starts its own desktop and its own copy of the Wine prefix that
tests/wine/run.sh made (WINEPREFIX).

  wine_case.py CASE --wine emulator.sh --app upswing.exe --font wine_font.exe
               --title wine_title.exe
               --console-parent console_parent.exe --source <repository>
"""

import os
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "e2e"))
import run_case  # noqa: E402
import session  # noqa: E402
from harness import scaled_2x  # noqa: E402
from session import H, W, check, log, rgb_of  # noqa: E402

# What a Windows program needs of the test's environment: the private prefix
# and how Wine is to run in it.
WINE_VARIABLES = ("WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES")
# How long a new window is left alone before a case acts on it (see start_game).
SETTLE_SECONDS = 1.0


def wine_output(args, *argv):
    """Runs a console program of the build under Wine; its standard output.
    Through a file, not a pipe: helpers Wine starts on the way (services.exe)
    keep what they inherited open long after the program has ended."""
    with tempfile.TemporaryFile() as out:
        subprocess.run([args.wine, *argv], check=True, stdout=out, stderr=subprocess.DEVNULL,
                       timeout=60)
        out.seek(0)
        return out.read()


class WineSession(session.Session):
    """The e2e session with upswing.exe started under Wine, in a prefix of
    the case's own: Wine keeps one desktop (its display, its screen size, the
    foreground window) for each prefix, so a case on its own X server needs
    its own. A copy of run.sh's prefix made of hard links costs nothing; Wine
    replaces the files it changes instead of writing into them."""

    # Wine's first window on a new display takes a while (its explorer starts).
    WINDOW_SECONDS = 40
    TITLE_SECONDS = 15

    def __init__(self, args):
        super().__init__(args)
        self.env.update({k: os.environ[k] for k in WINE_VARIABLES if k in os.environ})
        self.env["WINEPREFIX"] = os.path.join(self.tmp, "wineprefix")
        # The prefix's wineserver leaves its socket's folder in TMPDIR: the
        # case's own folder, removed with it.
        self.env["TMPDIR"] = self.tmp
        subprocess.run(["cp", "-al", os.environ["WINEPREFIX"], self.env["WINEPREFIX"]], check=True)

    def close(self, keep=False):
        # The prefix's wineserver ends its programs; the desktop then the rest.
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stderr=subprocess.DEVNULL)
        super().close(keep)

    def font_dump(self):
        # In run.sh's prefix (the process's own environment, not yet the
        # case's copy), where nothing ever shows a window.
        return wine_output(self.args, self.args.font)

    def spawn(self, name, argv, env=None, **kw):
        if argv[0].endswith(".exe"):  # a Windows program of the build
            argv = [self.args.wine, *argv]
        return super().spawn(name, argv, env, **kw)

    def start_game(self, wait_title=True, env=None):
        super().start_game(wait_title, env)
        # Wine applies the window manager's answers to the window's first
        # placement when they come; on a loaded machine they can come after
        # the title, and then undo a full screen asked for meanwhile (seen:
        # 1280 x 1024, then back to 640 x 480 by a late ConfigureNotify).
        # Windows itself has no such answers to wait for.
        time.sleep(SETTLE_SECONDS)
        return self.window


def headless_title(args):
    """The title page as the Windows build's headless backend draws it."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "title.bin")
        wine_output(args, args.title, path)
        with open(path, "rb") as f:
            page = f.read()
    check(len(page) == W * H, f"the title page has {W} x {H} pixels")
    return page


def case_window(s):
    """Caption, client size, icon, and the title exactly as the headless backend draws it."""
    page = headless_title(s.args)
    check(rgb_of(page) == s.expected_title_rgb(),
          "the headless title is the one the e2e cases expect")
    s.start_desktop()
    s.start_game(wait_title=False)
    w = s.window
    check(s.x.text(w, "_NET_WM_NAME") == "upswing", "caption is upswing (upswing.exe, no extension)")
    width, height = s.geom()[2:4]
    check((width, height) == (W, H), f"client area is 640 x 480 (got {width} x {height})")
    s.wait_picture(rgb_of(page), 15, "the title, pixel for pixel the headless backend's")
    icon = s.x.cardinals(w, "_NET_WM_ICON") or []
    check(len(icon) > 2 and icon[0] * icon[1] + 2 <= len(icon), "the window has an icon")
    log(f"icon: {icon[0]} x {icon[1]} first of {len(icon)} cardinals")
    s.tap("Escape", 20)
    code = s.wait_exit(10)
    check(code == 0, f"Esc typed on the title ends with status 0 (got {code})")


def case_scaled(s):
    """At 200 % (Windows' LogPixels of 192, which Wine reads from the
    prefix's registry) the client area is 1280 x 960 and the title shows in
    2 x 2 blocks, exactly the headless title doubled: no blur, no crop."""
    page = headless_title(s.args)
    s.desktop.screens = [(2560, 1600)]  # room for 1280 x 960 and the frame
    s.start_desktop()
    subprocess.run([s.args.wine, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                    "/t", "REG_DWORD", "/d", "192", "/f"], env=s.env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    s.start_game(wait_title=False)
    width, height = s.geom()[2:4]
    check((width, height) == (2 * W, 2 * H), f"client area is 1280 x 960 (got {width} x {height})")
    s.desktop.wait_picture(s.window, scaled_2x(rgb_of(page), W, H, 2 * W, 2 * H),
                           "the title in 2 x 2 blocks", 15, 0.05, (0, 0, 2 * W, 2 * H))
    s.tap("Escape", 20)
    code = s.wait_exit(10)
    check(code == 0, f"Esc typed on the title ends with status 0 (got {code})")


def case_console(s):
    """--help, /? and --version started from a console with no standard handles
    given (as Windows starts a GUI program from cmd.exe) reach that console,
    the same text as through a redirect."""
    s.start_desktop()  # wineconsole's window
    texts = {}
    for option, name in (("--help", "help"), ("/?", "slash-question"), ("--version", "version")):
        redirected = wine_output(s.args, s.args.app, option).decode().replace("\r\n", "\n")
        shown = os.path.join(s.tmp, "console-" + name + ".txt")
        parent = s.spawn("console-" + name, [s.args.wine, "wineconsole", s.args.console_parent,
                                              "Z:" + shown.replace("/", "\\"), s.args.app, option])
        check(parent.wait(60) == 0, f"the console's program ran upswing.exe {option}")
        with open(shown) as f:
            lines = f.read().splitlines()
        check(lines[-1] == "status 0", f"upswing.exe {option} ends with status 0 ({lines[-1:]})")
        text = "\n".join(lines[:-1]).strip("\n")
        check(text and text == redirected.strip("\n"),
              f"the console shows {option}'s text, as a redirect gets it:\n{text}")
        texts[option] = text
    # The help a Windows user asks for with /? too, pointing at the zip's
    # README.txt: Windows has no manual pages.
    check(texts["/?"] == texts["--help"], "/? prints the help, as --help does")
    check("upswing(6)" not in texts["--help"] and texts["--help"].endswith(
        "README.txt beside upswing.exe says more."), "the help ends pointing at README.txt")


CASES = {
    "window": case_window,
    "scaled": case_scaled,
    "console": case_console,
    # The e2e cases themselves, on upswing.exe.
    "no_display": run_case.CASES["no_display"],
    "stage_crash": run_case.CASES["stage_crash"],
    "close_button": run_case.CASES["close_button"],
    "alt_f4": run_case.CASES["alt_f4"],
    "fullscreen": run_case.CASES["fullscreen"],
}


def main():
    import argparse

    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--seconds", type=float, default=90)
    for a in ("wine", "app", "font", "title", "console-parent", "source"):
        parser.add_argument("--" + a, required=True)
    args = parser.parse_args()
    args.player = None
    check("WINEPREFIX" in os.environ, "a private Wine prefix (run through tests/wine/run.sh)")

    session.play_case(CASES, args, WineSession)


if __name__ == "__main__":
    main()
