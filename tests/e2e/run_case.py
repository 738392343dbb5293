#!/usr/bin/env python3
"""The end-to-end cases: each one starts its own desktop (session.Session,
on the shared harness), the real program in it, and checks what a player
gets. Run one with
  run_case.py CASE --app upswing --player e2e_player --font e2e_font
              --source <repository>
README.md in this folder says what each case guards."""

import os
import time

from session import (ALL_CLEAR_MESSAGE, BLACK, GROUND, H, HI_SCORE_MESSAGE, RETRY_MESSAGES,
                     SCREEN_H, SCREEN_W, W, WHITE, YELLOW, Canvas, check_report, draw_messages,
                     fullscreen_on, read_text, run, scaled_fullscreen, toggle, windowed)
from harness import Failure, Picture, check, differences, log, wait_until  # tools/ is on the path (session.py)
from harness.drop import DropSource
import hostile_cases  # noqa: E402 (after session, which puts tests/ on the path)
import wm_cases  # noqa: E402

PILLAR_BASES = (0, 108, 216, 324, 432)  # the five visible pillars; the sixth is off screen


# --- Reading the playfield ---------------------------------------------------------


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


def check_stage(pic, stage=1):
    """The freshly built stage: borders, pillars and their gaps, start pixel."""
    check(all(c == WHITE for c in pic.row(0)), "top border: row 0 white from x 0 to 639")
    check(all(c == WHITE for c in pic.row(470)), "bottom border: row 470 white from x 0 to 639")
    check(pic.index(0, GROUND) == YELLOW, "the start pixel (0, 469) is yellow")
    runs = pillars(pic)
    width, gap = stage + 3, 201 - 12 * stage
    check(len(runs) == 5, f"five pillars stand on the ground (found {runs})")
    gaps = []
    for (left, right), base in zip(runs, PILLAR_BASES):
        check(right - left + 1 == width, f"pillar at x {left} is {width} px wide ({left}-{right})")
        check(base + 145 <= left <= base + 175, f"pillar left edge {left} within {base}+145..175")
        for x in range(left, right + 1):
            column = [pic.index(x, y) for y in range(1, GROUND + 1)]
            black = [y + 1 for y, c in enumerate(column) if c == BLACK]
            check(black and black[-1] - black[0] + 1 == len(black) == gap,
                  f"column {x}: one black gap of {gap} rows (got {len(black)} rows)")
            outside = [c for y, c in enumerate(column, 1) if not black[0] <= y <= black[-1]]
            check(all(c == WHITE for c in outside), f"column {x}: white above and below its gap")
        gaps.append((black[0], black[-1]))
        check(6 <= black[0] and black[-1] <= 454, f"gap rows {black[0]}-{black[-1]} in 6..454")
    inside = {x for left, right in runs for x in range(left, right + 1)}
    for y in range(1, GROUND + 1):
        row = pic.row(y)
        for x in range(W):
            if x not in inside and row[x] == WHITE:
                raise Failure(f"a white pixel at ({x}, {y}) outside the pillars")
    return runs, gaps


def trail_end(pic):
    """The ball's x while it rolls: the last yellow pixel of the ground row."""
    row = pic.row(GROUND)
    xs = [x for x in range(W) if row[x] == YELLOW]
    return xs[-1] if xs else -1


def ring_pixels(cx, cy, r):
    """The on-screen pixels of the outline square of half-size r around (cx, cy)."""
    pts = set()
    for x in range(cx - r, cx + r + 1):
        for y in (cy - r, cy + r):
            if 0 <= x < W and 0 <= y < H:
                pts.add((x, y))
    for y in range(cy - r, cy + r + 1):
        for x in (cx - r, cx + r):
            if 0 <= x < W and 0 <= y < H:
                pts.add((x, y))
    return pts


def retry_expected(s, pic):
    """The picture with the retry panels drawn over it."""
    canvas = Canvas(s.font, bytes(max(c, 0) for c in pic.indexes()))
    return draw_messages(canvas, RETRY_MESSAGES)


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


def present(value, name):
    """A window property that must be there."""
    check(value is not None, f"{name} is set")
    return value


def check_still_title(s, why):
    pic = s.grab()
    n, first = differences(s.expected_title_rgb(), pic)
    check(n == 0, f"{why}: the title is still shown unchanged ({n} pixels differ, {first})")
    check(s.alive(), f"{why}: the program is still running")


def check_running(s, why, span=0.25):
    """The ball still rolls: the score goes up over span seconds."""
    a = score_now(s)
    time.sleep(span)
    b = score_now(s)
    check(s.alive() and b > a, f"{why}: the game goes on (score {a} -> {b})")


# --- Cases ---------------------------------------------------------------------------


def case_window(s):
    s.start_desktop()
    other = s.x.other_window()  # an ordinary window already on the desktop
    s.start_game()
    w = s.window
    check(s.x.text(w, "_NET_WM_NAME") == "upswing", "caption (_NET_WM_NAME) is upswing")
    check(s.x.text(w, "WM_NAME") == "upswing", "caption (WM_NAME) is upswing")
    x, y, width, height, viewable = s.geom()
    check((width, height) == (W, H), f"client area is 640 x 480 (got {width} x {height})")
    left, right, top, bottom = present(s.x.cardinals(w, "_NET_FRAME_EXTENTS"),
                                       "_NET_FRAME_EXTENTS")
    cx, cy = x + W // 2, y + H // 2
    log(f"client area at ({x}, {y}), centre ({cx}, {cy}); frame extents l{left} r{right} "
        f"t{top} b{bottom}; frame at ({x - left}, {y - top})")
    check(abs(cx - SCREEN_W // 2) <= max(2, left + right) and
          abs(cy - SCREEN_H // 2) <= max(2, top + bottom),
          f"window centred on the 1280 x 1024 screen (client centre at {cx}, {cy})")
    check(s.x.cardinals(s.x.root, "_NET_ACTIVE_WINDOW") == [w],
          "the window has the focus")
    stacking = present(s.x.cardinals(s.x.root, "_NET_CLIENT_LIST_STACKING"),
                       "_NET_CLIENT_LIST_STACKING")
    check(stacking[-1] == w and other in stacking,
          "the window is on top of the other one")

    # Pointer: hidden over the client area, the desktop's own elsewhere.
    s.x.motion(cx, cy)
    time.sleep(0.1)
    cw, ch, opaque = s.x.cursor()
    check(opaque == 0, f"no pointer over the client area ({cw}x{ch}, {opaque} opaque pixels)")
    s.x.motion(1270, 1014)
    time.sleep(0.1)
    check(s.x.cursor()[2] > 0, "the pointer shows outside the window (measure is sound)")
    s.x.motion(x + 5, y + 5)
    time.sleep(0.1)
    check(s.x.cursor()[2] == 0, "hidden again when it comes back over the window")

    # Not resizable, yet maximisable: no size hints pinning 640 x 480 (window
    # managers drop maximise for those), and any resize is undone.
    hints = s.x.size_hints(w)
    check(hints is None or hints[:2] == (None, None) and hints[2:] == (None, None),
          f"no size hints pin the window ({hints})")
    allowed = present(s.x.atoms(w, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ALLOWED_ACTIONS")
    log("allowed actions:", " ".join(allowed))
    check("_NET_WM_ACTION_MAXIMIZE_HORZ" in allowed, "the window manager offers maximise")
    s.x.moveresize(w, x, y, 800, 600)  # a pager's resize request
    s.x.resize(w, 900, 700)  # a plain client's request
    time.sleep(0.4)
    check(s.geom()[2:4] == (W, H), f"resize requests leave 640 x 480 (got {s.geom()[2:4]})")
    check_still_title(s, "after the resize requests")


def case_title(s):
    s.start_desktop()
    s.start_game()  # waits until the window shows the expected title exactly
    time.sleep(0.5)
    check_still_title(s, "half a second later")
    # The same picture must be what the screen shows, not only the window's own contents.
    x, y = s.geom()[:2]
    screen = s.grab_screen()
    title = s.expected_title_rgb()
    bad = sum(screen.rgb[3 * ((y + j) * SCREEN_W + x):3 * ((y + j) * SCREEN_W + x + W)] !=
              title[3 * W * j:3 * W * (j + 1)] for j in range(H))
    check(bad == 0, f"the screen shows the title at the window's place ({bad} rows differ)")


def prompt_s(s):
    """How soon "promptly" is: a sanitized build on a busy machine can take
    most of a second to shut its threads down and check the heap."""
    return 3.0 if s.args.sanitized else 1.0


def case_esc_title(s):
    s.start_desktop()
    s.start_game()
    t = time.monotonic()
    s.tap("Escape", 20)
    code = s.wait_exit(prompt_s(s) + 2)
    took = time.monotonic() - t
    log(f"Esc typed: exit status {code} after {1000 * took:.0f} ms")
    check(code == 0, f"exit status 0 (got {code})")
    check(took < prompt_s(s), f"the program ends within {prompt_s(s):.0f} s")
    check(not s.window_exists(), "the window is gone")
    check(s.game.stdout() == b"" and s.game.stderr() == b"",
          f"nothing on stdout or stderr ({s.game.stdout()!r}, {s.game.stderr()!r})")


def case_no_display(s):
    env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    game = s.spawn("upswing", [s.args.app], env=env)
    code = game.wait(10)
    check(code is not None, "without a display the program ends at once")
    check_report(code, game.stdout(), game.stderr(), "no display")


def case_stage_crash(s):
    s.start_desktop()
    s.start_game()
    s.down("space")
    time.sleep(0.4)
    check_still_title(s, "Space held on the title")
    s.up("space")
    first = wait_until(lambda: (lambda p: p if s.stage_shown(p) else None)(s.grab()), 3, 0.01,
                       "stage 1 after Space is released")
    runs, gaps = check_stage(first)
    log(f"pillars {runs}, gaps {gaps}")
    left = runs[0][0]
    crash_x = left + (left % 2)  # the first even x on the pillar's base
    survived = crash_x // 2 - 1  # frames at x = 2 .. crash_x - 2

    pic = wait_retry(s)
    check(pic.index(crash_x, GROUND) == YELLOW, f"the crash pixel ({crash_x}, 469) is yellow")
    colours = []
    for k in range(1, 21):
        inner = {pic.index(x, y) for x, y in ring_pixels(crash_x, GROUND, 2 * k)}
        outer = {pic.index(x, y) for x, y in ring_pixels(crash_x, GROUND, 2 * k + 1)}
        check(len(inner) == 1 and inner == outer and min(inner) in range(15),
              f"ring {k}: inner and outer square in one colour 0-14 (got {inner}, {outer})")
        colours.append(min(inner))
    log("ring colours", colours)
    check(len(set(colours)) > 1, "the rings take random colours")
    check(pic.index(crash_x - 10, 480 - 1) == colours[4], "ring 5's sides run down to row 479")

    # The status line: the score is the frames survived. Cells the rings cross are skipped.
    text = read_text(s.font, pic, 60, 2, 44)
    want = f"SCORE: {survived:4d}     HI-SCORE:  100     STAGE:  1"
    reach = range(crash_x - 41, crash_x + 42)  # the outermost ring's columns
    crossed = [i for i in range(44) if 8 * (i + 1) + 7 >= reach[0] and 8 * (i + 1) <= reach[-1]]
    for i, (a, b) in enumerate(zip(want, text)):
        if i not in crossed:
            check(a == b, f"status line reads {text!r}, expected {want!r}")
    log(f"status line {text!r} after a crash at x {crash_x}")

    # The retry panels, and the pillars around them untouched.
    expected = retry_expected(s, first)
    canvas_rgb = expected.rgb()
    for _, _, _, (l, t, r, b) in RETRY_MESSAGES:
        n, bad = differences(canvas_rgb, pic, (l, t, r, b))
        check(n == 0, f"retry panel {l}-{r} x {t}-{b} as expected ({n} differ, {bad})")
    n, bad = differences(canvas_rgb, pic, (0, 0, W - 1, GROUND - 42))
    check(n == 0, f"the playfield above the burst is the stage with the panels ({n}, {bad})")
    time.sleep(0.3)
    check(s.alive(), "the retry prompt waits")
    s.quit_with_esc_held()


def case_player(s):
    s.start_desktop()
    s.start_game()
    s.start_play()
    player = s.spawn("player", [s.args.player, hex(s.window), "1", "40"], env=s.env)
    code = player.wait(45)
    log(player.stdout().decode(errors="replace"))
    check(code == 0, f"the player clears stage 1 (player status {code})")
    st = wait_until(lambda: s.status(), 2, 0.01, "the status line of stage 2")
    log(f"status after the clear: score {st[0]}, high score {st[1]}, stage {st[2]}")
    check(st[0] >= 321 and st[2] == 2 and st[1] == 100,
          f"status shows 321 or more and stage 2 (got {st})")
    s.quit_with_esc_held()


def case_fullscreen(s):
    s.start_desktop()
    s.start_game()
    title = s.expected_title_rgb()
    place = s.geom()[:2]
    took = toggle(s, True)
    s.wait_picture(scaled_fullscreen(title), 3, "the title scaled 2 x 2 between black bars",
                   screen=True)
    log(f"Alt+Enter: full screen in {1000 * took:.0f} ms")
    took = toggle(s, False)
    s.wait_picture(title, 3, "the title back in the window")
    log(f"Alt+Enter again: back to the window in {1000 * took:.0f} ms at {s.geom()[:2]}"
        f" (was {place})")
    check(s.alive(), "the program runs on")


def close_request(s, how, window=None):
    """The window manager's close: through openbox (a pager's
    _NET_CLOSE_WINDOW, which openbox carries out as its close button does) or
    sent straight to the window as WM_DELETE_WINDOW."""
    w = window or s.window
    if how == "wm":
        s.x.net_close(w)
    else:
        s.x.delete(w)


def check_desktop_closes(s, other):
    """openbox turns _NET_CLOSE_WINDOW and Alt+F4 into WM_DELETE_WINDOW for a
    window that speaks the protocol: shown with a plain window of our own."""
    before = deletes(s)
    close_request(s, "wm", other)
    wait_until(lambda: deletes(s) == before + 1, 3, 0.02,
               "openbox to pass _NET_CLOSE_WINDOW on as WM_DELETE_WINDOW")
    focus_on(s, other)
    s.combo("Alt_L", "F4")
    wait_until(lambda: deletes(s) == before + 2, 3, 0.02,
               "openbox to turn Alt+F4 into WM_DELETE_WINDOW")
    focus_on(s, s.window)


def focus_on(s, window):
    """Activates a window and waits until both the X server and openbox agree
    it has the focus (openbox applies key bindings to its own idea of it)."""
    s.x.activate(window)
    s.x.wait_active(window, 3)


def deletes(s):
    """The close requests our plain window has received so far."""
    s.x.sync()
    return s.x.other_deletes


def case_close_button(s):
    s.start_desktop()
    other = s.x.other_window()
    s.start_game()
    check("WM_DELETE_WINDOW" in present(s.x.atoms(s.window, "WM_PROTOCOLS"), "WM_PROTOCOLS"),
          "the window takes WM_DELETE_WINDOW (or the window manager would kill it)")
    check_desktop_closes(s, other)
    for how in ("wm", "direct"):
        close_request(s, how)
        time.sleep(0.3)
        check(s.window_exists(), f"close ({how}) on the title: the window stays")
        check_still_title(s, f"close ({how}) on the title")
    s.start_play()
    for how in ("wm", "direct"):
        close_request(s, how)
        time.sleep(0.05)
        check(s.window_exists(), f"close ({how}) during play: the window stays")
        check_running(s, f"close ({how}) during play", 0.15)
    wait_retry(s)
    close_request(s, "wm")
    time.sleep(0.3)
    check(s.alive() and retry_shown(s, s.grab()), "close at the retry prompt: it stays and waits")
    s.quit_with_esc_held()


def case_alt_f4(s):
    s.start_desktop()
    other = s.x.other_window()
    s.start_game()
    check_desktop_closes(s, other)
    s.combo("Alt_L", "F4")
    time.sleep(0.3)
    check(s.window_exists(), "Alt+F4 on the title: the window stays")
    check_still_title(s, "Alt+F4 on the title")
    s.start_play()
    s.combo("Alt_L", "F4")
    check(s.window_exists(), "Alt+F4 during play: the window stays")
    check_running(s, "Alt+F4 during play", 0.15)
    wait_retry(s)
    s.combo("Alt_L", "F4")
    time.sleep(0.3)
    check(s.alive() and retry_shown(s, s.grab()), "Alt+F4 at the retry prompt: it stays and waits")
    s.quit_with_esc_held()


def unscale(screen):
    """The 640 x 480 picture inside a full-screen grab, after checking that
    the bars are black and every pixel is a uniform 2 x 2 block."""
    rgb = screen.rgb
    bar = 3 * SCREEN_W * 32
    check(rgb[:bar] == bytes(bar) and rgb[-bar:] == bytes(bar), "black bars of 32 rows")
    out = bytearray()
    for y in range(H):
        top = rgb[bar + 3 * SCREEN_W * 2 * y:bar + 3 * SCREEN_W * (2 * y + 1)]
        low = rgb[bar + 3 * SCREEN_W * (2 * y + 1):bar + 3 * SCREEN_W * (2 * y + 2)]
        check(top == low, f"screen rows {32 + 2 * y} and {33 + 2 * y} are the same picture row")
        row = top[0::6], top[1::6], top[2::6]
        check(row == (top[3::6], top[4::6], top[5::6]), f"picture row {y}: pixels doubled")
        line = bytearray(3 * W)
        line[0::3], line[1::3], line[2::3] = row
        out += line
    return Picture(W, H, bytes(out))


def same_stage(a, b):
    """Two pictures of one stage in play: equal but for the trail on the ground
    row and the status line (the ball has not jumped)."""
    n, first = differences(a.rgb, b, (0, 0, W - 1, GROUND - 1))
    check(n == 0, f"the playfield is intact ({n} pixels differ, first {first})")
    n, first = differences(a.rgb, b, (0, 470, W - 1, 471))
    check(n == 0, f"the bottom border is intact ({first})")


def check_play_picture(s, pic, stage_pic):
    """A picture of stage 1 in play without jumps: the stage intact, the trail
    continuous from the start to the ball, the status line agreeing with it."""
    same_stage(stage_pic, pic)
    st = s.status(pic)
    check(st is not None and st[1:] == (100, 1), f"status line readable, stage 1 ({st})")
    end = trail_end(pic)
    row = pic.row(GROUND)
    check(all(c == YELLOW for c in row[:end + 1]), "the trail runs unbroken from x 0")
    # (the trail may be shown a moment before the status line of the same frame)
    check(end in (2 * st[0], 2 * st[0] + 2), f"the ball (x {end}) is where the score ({st[0]}) "
          "puts it")
    return st[0]


def case_maximise(s):
    """The maximise box asks for the whole display: full screen, showing the
    picture as Alt+Enter does, and Alt+Enter goes back to the 640 x 480
    window, picture and game intact."""
    s.start_desktop()
    s.start_game()
    allowed = present(s.x.atoms(s.window, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ALLOWED_ACTIONS")
    check("_NET_WM_ACTION_MAXIMIZE_HORZ" in allowed, "openbox offers maximise")
    s.x.net_state(s.window, "add", "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
    wait_until(lambda: fullscreen_on(s), 3, 0.02, "full screen after the maximise request")
    s.wait_picture(scaled_fullscreen(s.expected_title_rgb()), 3,
                   "the title scaled 2 x 2 over the whole screen", screen=True)
    toggle(s, False)
    s.wait_picture(s.expected_title_rgb(), 3, "the title back in the window")
    s.start_play()
    s.quit_with_esc_held()


def case_wm_fullscreen(s):
    """What openbox does allow for this window: full screen asked through the
    window manager (a pager's _NET_WM_STATE request). The screen must then
    show the picture as Alt+Enter does, and go back intact."""
    s.start_desktop()
    s.start_game()
    check("_NET_WM_ACTION_FULLSCREEN" in present(s.x.atoms(s.window, "_NET_WM_ALLOWED_ACTIONS"),
                                                 "_NET_WM_ALLOWED_ACTIONS"),
          "openbox offers full screen")
    s.x.net_state(s.window, "add", "_NET_WM_STATE_FULLSCREEN")
    time.sleep(0.5)
    log(f"after the full-screen request: state {sorted(s.net_state())}, geometry {s.geom()}")
    s.wait_picture(scaled_fullscreen(s.expected_title_rgb()), 3,
                   "the title scaled 2 x 2 over the whole screen", screen=True)
    s.x.net_state(s.window, "remove", "_NET_WM_STATE_FULLSCREEN")
    wait_until(lambda: windowed(s), 3, 0.02, "the 640 x 480 window again")
    s.wait_picture(s.expected_title_rgb(), 3, "the title back in the window")


def case_toggles(s):
    """Twenty Alt+Enter switches, half on the title and half during play:
    every state shows the right picture and the game keeps its pace."""
    s.start_desktop()
    s.start_game()
    title = s.expected_title_rgb()
    full_title = scaled_fullscreen(title)
    times = []
    for i in range(10):
        full = i % 2 == 0
        times.append(toggle(s, full))
        s.wait_picture(full_title if full else title, 3, f"title after toggle {i + 1}",
                       screen=full)
    # In play: the ball dies on the first pillar after 72 to 87 frames, so the
    # switches go on over as many games as they need, each game measured alone.
    done, checked_full, games = 0, 0, 0
    while done < 10:
        if games:
            wait_retry(s)
        stage = s.start_play()
        games += 1
        last_frame = pillars(stage)[0][0] // 2 - 1  # the last frame before the crash
        t1, a = time.monotonic(), score_now(s)
        # A pair of switches (to full screen and back) while the ball has room.
        while done < 10 and score_now(s) < last_frame - 25:
            times.append(toggle(s, True))
            if checked_full < 2:
                # The picture in play, scaled: the stage intact, the trail and score agreeing.
                pic = wait_until(lambda: _unscaled_playing(s), 2, 0.02, "play in full screen")
                check_play_picture(s, pic, stage)
                checked_full += 1
            times.append(toggle(s, False))
            done += 2
        t2, b = time.monotonic(), score_now(s)
        check_play_picture(s, s.grab(), stage)
        frames, span = b - a, t2 - t1
        log(f"game {games}: {frames} frames in {1000 * span:.0f} ms while switching "
            f"({1000 * span / max(frames, 1):.1f} ms a frame)")
        check(frames <= span / 0.020 + 2, "frames never come faster than one per 20 ms")
        check(frames >= span / 0.050, "frames keep coming while the display switches")
    log(f"toggles took {', '.join(f'{1000 * t:.0f}' for t in times)} ms")
    check(s.alive(), "the game runs on")
    s.quit_with_esc_held()


def _unscaled_playing(s):
    try:
        pic = unscale(s.grab_screen())
    except Failure:
        return None  # caught between two frames being shown: look again
    return pic if s.status(pic) else None


def case_focus(s):
    """Focus taken away while Space is held: the charge stops at once and the
    jump goes off with what was charged, though Space stays down."""
    s.start_desktop()
    other = s.x.other_window()
    s.start_game()
    stage = s.start_play()
    wait_until(lambda: score_now(s) >= 3, 2, 0.01, "the ball to roll")
    s.down("space")
    pressed = time.monotonic()
    frozen = wait_until(lambda: _frozen(s), 2, 0.0, "the charge to freeze the picture")
    time.sleep(max(0, 0.2 - (time.monotonic() - pressed)))
    focus_on(s, other)
    focus_gone = time.monotonic() - pressed
    wait_until(lambda: score_now(s) > frozen, 1, 0.01, "the jump with Space still held")
    moved = score_now(s)
    time.sleep(0.5)
    s.up("space")
    held = time.monotonic() - pressed
    pic = s.grab()
    apex = min(y for y in range(1, GROUND) if YELLOW in pic.row(y))
    n = next((k for k in range(1, 22) if GROUND - k * (k + 1) == apex), None)
    log(f"charge frozen at score {frozen}, focus gone {1000 * focus_gone:.0f} ms after the press, "
        f"Space held {1000 * held:.0f} ms; the jump peaked at row {apex} (n = {n}); "
        f"score moved to {moved}")
    check(n is not None, f"the trail peaks on a jump's highest row ({apex})")
    check(3 <= n <= focus_gone / 0.020 + 2,
          f"the charge ({n} passes) ended when the focus went ({1000 * focus_gone:.0f} ms), "
          f"not when Space was released ({1000 * held:.0f} ms)")
    same_stage(stage, _clear_trail(pic, stage))
    focus_on(s, s.window)
    s.quit_with_esc_held()


def case_click(s):
    """The left mouse button inside the window is the one button: held on the
    title it keeps the title, its release starts the game; held in play it
    charges a jump (the picture stands still), its release jumps. A click
    outside the window does nothing, and the pointer stays hidden."""
    s.start_desktop()
    s.start_game()
    x, y = s.geom()[:2]
    s.x.motion(5, 5)  # the bare desktop, outside the window
    s.x.button_down()
    time.sleep(0.2)
    s.x.button_up()
    time.sleep(0.3)
    check_still_title(s, "a click outside the window")

    s.x.motion(x + W // 2, y + H // 2)
    s.x.button_down()
    time.sleep(0.3)
    check_still_title(s, "the mouse button held on the title")
    check(s.x.cursor()[2] == 0, "no pointer over the window while its button is down")
    s.x.button_up()
    stage = wait_until(lambda: s._playing(), 5, 0.02, "stage 1 after the button is released")

    wait_until(lambda: score_now(s) >= 3, 2, 0.01, "the ball to roll")
    s.x.button_down()
    frozen = wait_until(lambda: _frozen(s), 2, 0.0, "the charge to freeze the picture")
    time.sleep(0.3)
    check(score_now(s) == frozen, "the picture stands still while the button is held")
    s.x.button_up()
    wait_until(lambda: score_now(s) > frozen, 1, 0.01, "the jump once the button is released")
    pic = wait_until(lambda: (lambda p: p if any(YELLOW in p.row(y) for y in range(1, GROUND - 4))
                              else None)(s.grab()), 2, 0.02, "the ball to leave the ground")
    apex = min(y for y in range(1, GROUND) if YELLOW in pic.row(y))
    log(f"charge frozen at score {frozen}; the jump rose to row {apex} or higher")
    check(s.x.cursor()[2] == 0, "no pointer over the window after the clicks")
    same_stage(stage, _clear_trail(s.grab(), stage))
    s.quit_with_esc_held()


def _frozen(s):
    a = score_now(s)
    time.sleep(0.06)
    return a if score_now(s) == a else None


def _clear_trail(pic, stage):
    """The picture with the yellow trail put back to what the stage had there."""
    rgb = bytearray(pic.rgb)
    yellow = bytes((255, 255, 85))
    for i in range(0, 3 * W * GROUND, 3):
        if rgb[i:i + 3] == yellow:
            rgb[i:i + 3] = stage.rgb[i:i + 3]
    return Picture(W, H, bytes(rgb))


def case_minimise(s):
    s.start_desktop()
    s.start_game()
    s.x.iconify(s.window)
    wait_until(lambda: not s.geom()[4], 3, 0.02, "the window to be minimised")
    time.sleep(0.3)
    check(s.alive(), "minimised on the title: the program runs on")
    s.x.activate(s.window)
    wait_until(lambda: s.geom()[4], 3, 0.02, "the window to be restored")
    s.wait_picture(s.expected_title_rgb(), 2, "the title after restoring")

    stage = s.start_play()
    wait_until(lambda: score_now(s) >= 5, 2, 0.01, "the ball to roll")
    a, t = score_now(s), time.monotonic()
    s.x.iconify(s.window)
    wait_until(lambda: not s.geom()[4], 3, 0.02, "the window to be minimised")
    time.sleep(0.4)
    s.x.activate(s.window)
    wait_until(lambda: s.geom()[4], 3, 0.02, "the window to be restored")
    pic = wait_until(lambda: (lambda p: p if p and s.status(p) else None)(s.try_grab()), 2, 0.01,
                     "a readable picture after restoring")
    b, span = check_play_picture(s, pic, stage), time.monotonic() - t
    log(f"minimised during play: score {a} -> {b} in {1000 * span:.0f} ms")
    check(b - a >= span / 0.050, "the game kept running while minimised")
    s.quit_with_esc_held()


BURSTS = 8  # of 10,000 keys each
FLAT_KB = 32  # a round that adds no more than this kept none of its input


def flat_rounds(rss, last):
    """How many of the last `last` rounds of input added no more than FLAT_KB
    to the memory figures `rss` (one before the first round, one after each).
    A pool that has reached its size adds nothing; one that grows on a busy
    machine grows in a round or two, while memory kept per input grows in
    every round, so a leak leaves no round flat."""
    growth = [b - a for a, b in zip(rss, rss[1:])][-last:]
    return sum(1 for g in growth if g <= FLAT_KB)


def case_key_burst(s):
    """Typed keys pile up nowhere: the program's memory after each burst of
    10,000 keys levels off. SDL keeps the event slots of the largest backlog
    it has had, and on a busy machine a late burst can set a new largest
    backlog and add a few hundred kB at once, so no fixed allowance over the
    bursts tells a pool from a leak. What does: a queue that kept every key
    grows by at least 10,000 strings, over 300 kB, with every burst, while a
    pool that has reached its size adds nothing. So at least half of the last
    six bursts must add no more than FLAT_KB each."""
    s.start_desktop()
    s.start_game()
    time.sleep(0.3)
    rss = [s.game.rss_kb()]
    for i in range(BURSTS):
        t = time.monotonic()
        s.x.burst(10000, 1 + i)
        sent = time.monotonic() - t
        digested = s.game.wait_idle(20)
        log(f"burst {i + 1}: 10000 keys typed in {sent:.2f} s, digested {digested:.1f} s later")
        check(s.alive(), "the program survives the burst")
        rss.append(s.game.rss_kb())
    check_still_title(s, f"after {BURSTS * 10000} typed keys")
    log(f"RSS (kB) at the title and after each burst: {rss}")
    memory = not s.args.sanitized
    flat = flat_rounds(rss, 6)
    check(not memory or flat >= 3, f"memory levels off: {flat} of the last 6 bursts flat ({rss})")

    s.start_play()
    t = time.monotonic()
    s.x.burst(150, 99, 6)  # mashing: keys held 3-9 ms each
    log(f"mashed 150 keys during play in {time.monotonic() - t:.2f} s")
    s.game.wait_idle(20)
    check(s.alive(), "the program survives the mashing")
    rss.append(s.game.rss_kb())
    log(f"RSS (kB) after the mashing: {rss[-1]}")
    check(not memory or rss[-1] - rss[BURSTS] <= 768, f"no memory growth from mashing ({rss})")
    wait_retry(s)
    s.start_play()  # Space still answers
    check(score_now(s) < 60, "a new game started")
    s.quit_with_esc_held()


DROP_ROUNDS = 5  # of 100 drops each
DROPPED_NAME = "/" + "dropped-" * 250  # 2001 characters


def case_drops(s):
    """Files dragged onto the window mean nothing to the game and cost it
    nothing: after 5 x 100 drops of a 2000-character name the title is
    untouched, the memory levels off (keeping each name would add 200 kB a
    round: see flat_rounds), and Esc ends the program with status 0, a
    sanitized one with no leak reported."""
    s.start_desktop()
    s.start_game()
    time.sleep(0.3)
    rss = [s.game.rss_kb()]
    source = DropSource(s.env["DISPLAY"])
    t = time.monotonic()
    try:
        for _ in range(DROP_ROUNDS):
            for _ in range(100):
                source.drop(s.window, DROPPED_NAME)
            s.game.wait_idle(10)
            rss.append(s.game.rss_kb())
    finally:
        source.close()
    log(f"{100 * DROP_ROUNDS} files dropped in {time.monotonic() - t:.2f} s")
    log(f"RSS (kB) before the drops and after each round: {rss}")
    flat = flat_rounds(rss, 4)
    check(s.args.sanitized or flat >= 2, f"memory levels off: {flat} of the last 4 rounds flat ({rss})")
    check_still_title(s, f"after {100 * DROP_ROUNDS} drops")
    s.tap("Escape", 20)
    code = s.wait_exit(prompt_s(s) + 2)
    check(code == 0, f"Esc ends the program with status 0 (got {code}, stderr "
                     f"{s.game.stderr()[-400:]!r})")


def case_x_killed(s):
    s.start_desktop()
    s.start_game()
    s.start_play()
    time.sleep(0.3)
    t = time.monotonic()
    os.kill(s.xvfb.pid, 9)
    code = s.game.wait(prompt_s(s) + 2)
    took = time.monotonic() - t
    log(f"X server killed mid-game: upswing ended after {1000 * took:.0f} ms with status {code}, "
        f"stderr {s.game.stderr()[-300:]!r}")
    check(code is not None and took < prompt_s(s), f"the program ends within {prompt_s(s):.0f} s")


def case_ending(s):
    """Ten stages cleared by the player: the ending panel, the close button
    and Alt+F4 there, as far as a real window lets us see them."""
    s.start_desktop()
    s.start_game()
    s.start_play()
    deadline = time.monotonic() + s.args.seconds - 25
    attempt = 0
    while True:
        attempt += 1
        left = deadline - time.monotonic()
        player = s.spawn(f"player{attempt}", [s.args.player, hex(s.window), "10", str(int(left))])
        code = player.wait(left + 5)
        out = player.stdout().decode(errors="replace")
        log("\n".join(l for l in out.split("\n") if "cleared" in l or "crash" in l))
        if code == 0:
            break
        log("the player's last moves:\n" + "\n".join(out.split("\n")[-12:]))
        check(code == 2 and deadline - time.monotonic() > 85,
              f"the player clears ten stages (player status {code}, attempt {attempt})")
        log("crashed: trying again from the retry prompt")
        wait_retry(s)
        s.start_play()
    want = draw_messages(Canvas(s.font), [HI_SCORE_MESSAGE, ALL_CLEAR_MESSAGE]).rgb()
    panel = ALL_CLEAR_MESSAGE[3]

    def ending_shown():
        pic = s.grab()
        return pic if differences(want, pic, panel, 1)[0] == 0 else None

    pic = wait_until(ending_shown, 3, 0.01, "the ALL STAGE CLEAR panel")
    shown = time.monotonic()
    n, first = differences(want, pic, HI_SCORE_MESSAGE[3])
    check(n == 0, f"the HI-SCORE notice on row 22 ({first})")
    st = s.status(pic)
    log(f"ending: status {st}")
    check(st == (3210, 3210, 10), f"status line shows 3210, high score 3210, stage 10 ({st})")

    close_request(s, "wm")  # during the 1000 ms pause: thrown away
    time.sleep(max(0, shown + 1.3 - time.monotonic()))
    check(s.alive(), "a close during the ending's pause is discarded")
    s.combo("Alt_L", "F4")
    time.sleep(0.7)  # past the window in which a close request still counts as Alt+F4
    check(s.alive() and s.window_exists(), "Alt+F4 on the ending screen ends nothing")
    t = time.monotonic()
    close_request(s, "wm")
    code = s.wait_exit(2)
    log(f"close on the ending: status {code} after {1000 * (time.monotonic() - t):.0f} ms")
    check(code == 0, f"the close button ends the program with status 0 ({code})")
    check(not s.window_exists(), "the window is gone")


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}
CASES.update(hostile_cases.CASES)
CASES.update(wm_cases.CASES)

if __name__ == "__main__":
    run(CASES)
