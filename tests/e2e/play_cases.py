"""The game as a player meets it in the real window: the title exact, Esc
on it, no display to open, a stage built and crashed into, the player
through stage 1 and through all ten stages to the ending. README.md in this
folder says what each case guards."""

import time

from session import (ALL_CLEAR_MESSAGE, BLACK, GROUND, H, HI_SCORE_MESSAGE, RETRY_MESSAGES,
                     SCREEN_W, W, WHITE, YELLOW, Canvas, check_report, draw_messages, read_text)
from harness import Failure, check, differences, log, wait_until  # tools/ is on the path (session.py)
from case_tools import check_still_title, close_request, pillars, prompt_s, wait_retry


PILLAR_BASES = (0, 108, 216, 324, 432)  # the five visible pillars; the sixth is off screen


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
