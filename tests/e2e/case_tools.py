"""What several case modules share: reading the game's picture back from
the window (the pillars, the retry panels, the score, the title still shown,
the same stage in play) and the desktop's moves they make alike (openbox's
close, activating a window)."""

from session import GROUND, RETRY_MESSAGES, W, WHITE, Canvas, draw_messages
from harness import check, differences, wait_until  # tools/ is on the path (session.py)


def pillars(pic):
    """[(left, right)] of the white runs on the ground row: the pillars' bases."""
    row = pic.row(GROUND)
    runs, x = [], 0
    while x < W:
        if row[x] == WHITE:
            start = x
            while x < W and row[x] == WHITE:
                x += 1
            runs.append((start, x - 1))
        x += 1
    return runs


def retry_shown(s, pic):
    want = draw_messages(Canvas(s.font), RETRY_MESSAGES).rgb()
    return all(differences(want, pic, (l, t, r, b), 1)[0] == 0
               for _, _, _, (l, t, r, b) in RETRY_MESSAGES)


def wait_retry(s, timeout=8):
    return wait_until(lambda: (lambda p: p if retry_shown(s, p) else None)(s.grab()), timeout,
                      0.05, "the retry prompt")


def score_now(s):
    st = wait_until(lambda: s.status(), 2, 0.01, "a readable status line")
    return st[0]


def check_still_title(s, why):
    pic = s.grab()
    n, first = differences(s.expected_title_rgb(), pic)
    check(n == 0, f"{why}: the title is still shown unchanged ({n} pixels differ, {first})")
    check(s.alive(), f"{why}: the program is still running")


def prompt_s(s):
    """How soon "promptly" is: a sanitized build on a busy machine can take
    most of a second to shut its threads down and check the heap."""
    return 3.0 if s.args.sanitized else 1.0


def close_request(s, how, window=None):
    """The window manager's close: through openbox (a pager's
    _NET_CLOSE_WINDOW, which openbox carries out as its close button does) or
    sent straight to the window as WM_DELETE_WINDOW."""
    w = window or s.window
    if how == "wm":
        s.x.net_close(w)
    else:
        s.x.delete(w)


def focus_on(s, window):
    """Activates a window and waits until both the X server and openbox agree
    it has the focus (openbox applies key bindings to its own idea of it)."""
    s.x.activate(window)
    s.x.wait_active(window, 3)


def same_stage(a, b):
    """Two pictures of one stage in play: equal but for the trail on the ground
    row and the status line (the ball has not jumped)."""
    n, first = differences(a.rgb, b, (0, 0, W - 1, GROUND - 1))
    check(n == 0, f"the playfield is intact ({n} pixels differ, first {first})")
    n, first = differences(a.rgb, b, (0, 470, W - 1, 471))
    check(n == 0, f"the bottom border is intact ({first})")
