#!/usr/bin/env python3
"""The end-to-end cases: each one starts its own desktop (harness.Session),
the real program in it, and checks what a player gets. Run one with
  run_case.py CASE --app upswing --xtool e2e_xtool --player e2e_player
              --font e2e_font --source <repository>
README.md in this folder says what each case guards."""

import os
import re
import subprocess
import time

from harness import (ALL_CLEAR_MESSAGE, BLACK, GROUND, H, HI_SCORE_MESSAGE, RETRY_MESSAGES,
                     SCREEN_H, SCREEN_W, TITLE_MESSAGES, W, WHITE, YELLOW, Canvas, CaseFailed,
                     check, differences, draw_messages, log, run, scaled_fullscreen, wait_until)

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
            check(all(c == WHITE for y, c in enumerate(column, 1) if not black[0] <= y <= black[-1]),
                  f"column {x}: white above and below its gap")
        gaps.append((black[0], black[-1]))
        check(6 <= black[0] and black[-1] <= 454, f"gap rows {black[0]}-{black[-1]} in 6..454")
    inside = {x for left, right in runs for x in range(left, right + 1)}
    for y in range(1, GROUND + 1):
        row = pic.row(y)
        for x in range(W):
            if x not in inside and row[x] == WHITE:
                raise CaseFailed(f"a white pixel at ({x}, {y}) outside the pillars")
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
    other = s.xt("other")[0]  # an ordinary window already on the desktop
    s.start_game()
    w = s.window
    check(s.xt("string", w, "_NET_WM_NAME") == ["upswing"], "caption (_NET_WM_NAME) is upswing")
    check(s.xt("string", w, "WM_NAME") == ["upswing"], "caption (WM_NAME) is upswing")
    x, y, width, height, viewable = s.geom()
    check((width, height) == (W, H), f"client area is 640 x 480 (got {width} x {height})")
    left, right, top, bottom = (int(v) for v in s.xt("card", w, "_NET_FRAME_EXTENTS"))
    cx, cy = x + W // 2, y + H // 2
    log(f"client area at ({x}, {y}), centre ({cx}, {cy}); frame extents l{left} r{right} "
        f"t{top} b{bottom}; frame at ({x - left}, {y - top})")
    check(abs(cx - SCREEN_W // 2) <= max(2, left + right) and
          abs(cy - SCREEN_H // 2) <= max(2, top + bottom),
          f"window centred on the 1280 x 1024 screen (client centre at {cx}, {cy})")
    check(s.xt("card", "root", "_NET_ACTIVE_WINDOW") == [str(int(w, 16))],
          "the window has the focus")
    stacking = s.xt("card", "root", "_NET_CLIENT_LIST_STACKING")
    check(stacking[-1] == str(int(w, 16)) and str(int(other, 16)) in stacking,
          "the window is on top of the other one")

    # Pointer: hidden over the client area, the desktop's own elsewhere.
    s.xt("motion", cx, cy)
    time.sleep(0.1)
    cw, ch, opaque = (int(v) for v in s.xt("cursor"))
    check(opaque == 0, f"no pointer over the client area ({cw}x{ch}, {opaque} opaque pixels)")
    s.xt("motion", 1270, 1014)
    time.sleep(0.1)
    check(int(s.xt("cursor")[2]) > 0, "the pointer shows outside the window (measure is sound)")
    s.xt("motion", x + 5, y + 5)
    time.sleep(0.1)
    check(int(s.xt("cursor")[2]) == 0, "hidden again when it comes back over the window")

    # Not resizable by the user: the size hints pin it, openbox offers no resize.
    flags, minw, minh, maxw, maxh = (int(v) for v in s.xt("hints", w))
    check((minw, minh, maxw, maxh) == (W, H, W, H),
          f"size hints pin 640 x 480 (min {minw}x{minh}, max {maxw}x{maxh})")
    allowed = s.xt("atoms", w, "_NET_WM_ALLOWED_ACTIONS")
    log("allowed actions:", " ".join(allowed))
    check("_NET_WM_ACTION_RESIZE" not in allowed, "the window manager offers no resize")
    s.xt("moveresize", w, x, y, 800, 600)  # a pager's resize request
    s.xt("resize", w, 900, 700)  # a plain client's request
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


def case_esc_title(s):
    s.start_desktop()
    s.start_game()
    t = time.monotonic()
    s.tap("Escape", 20)
    code = s.wait_exit(3)
    took = time.monotonic() - t
    log(f"Esc typed: exit status {code} after {1000 * took:.0f} ms")
    check(code == 0, f"exit status 0 (got {code})")
    check(took < 1.0, "the program ends promptly")
    check(not s.window_exists(), "the window is gone")
    check(s.game.stdout() == b"" and s.game.stderr() == b"",
          f"nothing on stdout or stderr ({s.game.stdout()!r}, {s.game.stderr()!r})")


def case_no_display(s):
    env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    game = s.spawn("upswing", [s.args.app], env=env)
    code = game.wait(10)
    check(code is not None, "without a display the program ends at once")
    err, out = game.stderr(), game.stdout()
    log(f"status {code}, stderr {err!r}, stdout {out!r}")
    check(code == 1, f"exit status 1 (got {code})")
    check(out == b"", "nothing on stdout")
    m = re.fullmatch(rb"\r\nAborting due to runtime error 1 \(illegal function call\) "
                     rb"at line (\d+) of (\w+)::\(\)\r\n\r\n", err)
    check(m is not None, "stderr is exactly the runtime error report")
    line, module = int(m.group(1)), m.group(2).decode()
    source = os.path.join(s.args.source, "game", module + ".cpp")
    check(os.path.exists(source), f"the report names a game source file ({module})")
    with open(source) as f:
        lines = f.read().split("\n")
    check(0 < line <= len(lines) and "open_screen" in lines[line - 1],
          f"line {line} of {module} is the call that opens the screen")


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
    from harness import read_text
    text = read_text(s.font, pic, 60, 2, 44)
    want = f"SCORE: {survived:4d}     HI-SCORE:  100     STAGE:  1"
    crossed = [i for i in range(44) if 8 * (i + 1) + 7 >= crash_x - 41 and 8 * (i + 1) <= crash_x + 41]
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
    player = s.spawn("player", [s.args.player, s.window, "1", "40"], env=s.env)
    code = player.wait(45)
    log(player.stdout().decode(errors="replace"))
    check(code == 0, f"the player clears stage 1 (player status {code})")
    st = wait_until(lambda: s.status(), 2, 0.01, "the status line of stage 2")
    log(f"status after the clear: score {st[0]}, high score {st[1]}, stage {st[2]}")
    check(st[0] >= 321 and st[2] == 2 and st[1] == 100,
          f"status shows 321 or more and stage 2 (got {st})")
    s.quit_with_esc_held()


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}

if __name__ == "__main__":
    run(CASES)
