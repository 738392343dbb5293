"""The same window under each window manager players use: one case a
manager (wm_openbox, wm_fluxbox, wm_icewm), the checks alike for all, and
where a manager cannot do something, the reason it is left out. README.md
in this folder says what they guard."""

import time

from session import (SCREEN_W, H, W, fullscreen_on, scaled_fullscreen, toggle, windowed)
from harness import check, log, wait_until  # tools/ is on the path (session.py)

# name -> the key the manager's stock bindings give its own maximise action
# (what its maximise box runs), or None and why there is none.
WINDOW_MANAGERS = {
    "openbox": (None, "openbox's stock rc.xml binds no key to maximise"),
    "fluxbox": ("Alt_L+F10", None),
    "icewm": ("Alt_L+F10", None),
}

ROUND_TRIPS = 3


def window_shown(s, why):
    """The 640 x 480 window showing the title one to one, in the window and
    on the screen at its place; returns where it stands."""
    x, y, width, height, viewable = s.geom()
    check((width, height) == (W, H), f"{why}: the client area is 640 x 480 ({width} x {height})")
    title = s.expected_title_rgb()
    s.wait_picture(title, 3, f"{why}: the title in the window")
    screen = s.grab_screen()
    bad = sum(screen.rgb[3 * ((y + j) * SCREEN_W + x):3 * ((y + j) * SCREEN_W + x + W)] !=
              title[3 * W * j:3 * W * (j + 1)] for j in range(H))
    check(bad == 0, f"{why}: the screen shows the title at the window's place ({bad} rows differ)")
    return x, y


def full_screen_shown(s, why):
    """The title at the largest whole scale (2 on 1280 x 1024), centred on black."""
    s.wait_picture(scaled_fullscreen(s.expected_title_rgb()), 3,
                   f"{why}: the title scaled 2 x 2 between black bars", screen=True)


def maximise_to_full_screen(s, how, ask):
    ask()
    wait_until(lambda: fullscreen_on(s), 3, 0.02, f"full screen after {how}")
    full_screen_shown(s, how)
    toggle(s, False)


def case_window_manager(s, name):
    key, no_key = WINDOW_MANAGERS[name]
    s.desktop.wm = name
    s.start_desktop()
    s.start_game()
    place = window_shown(s, f"{name}: at the start")
    log(f"{name}: client area at {place}, frame extents "
        f"{s.x.cardinals(s.window, '_NET_FRAME_EXTENTS')}")

    allowed = s.x.atoms(s.window, "_NET_WM_ALLOWED_ACTIONS")
    check(allowed is not None, f"{name} publishes the actions it allows")
    log(f"{name}: allowed actions {' '.join(allowed)}")
    for action in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "FULLSCREEN"):
        check("_NET_WM_ACTION_" + action in allowed, f"{name} offers {action.lower()}")

    # A pager's maximise (the two states at once), then the manager's own.
    maximise_to_full_screen(
        s, "a maximise request", lambda: s.x.net_state(
            s.window, "add", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"))
    check(window_shown(s, f"{name}: Alt+Enter after maximising") == place,
          f"{name}: the window comes back where it was")
    if key:
        maximise_to_full_screen(s, f"{name}'s maximise ({key})", lambda: s.x.press(key))
        window_shown(s, f"{name}: Alt+Enter after its own maximise")
    else:
        log(f"{name}: its own maximise action left out: {no_key}")

    for trip in range(1, ROUND_TRIPS + 1):
        toggle(s, True)
        full_screen_shown(s, f"full screen {trip}")
        toggle(s, False)
        check(window_shown(s, f"{name}: back from full screen {trip}") == place,
              f"{name}: the window stays where it was after round trip {trip}")
    time.sleep(0.2)  # a late resize from the manager would show by now
    check(windowed(s), f"{name}: still 640 x 480 after {ROUND_TRIPS} round trips")

    s.tap("Escape")
    check(s.wait_exit(3) == 0, "Esc on the title ends the program with status 0")
    check(s.game.stderr() == b"", f"nothing on stderr ({s.game.stderr()[-500:]!r})")


CASES = {"wm_" + name: (lambda s, name=name: case_window_manager(s, name))
         for name in WINDOW_MANAGERS}
