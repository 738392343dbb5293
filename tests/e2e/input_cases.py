"""What reaches the game besides Space on the title: the focus taken away
during a charge, the left mouse button as the one button, bursts of typed
keys and of dropped files. README.md in this folder says what each case
guards."""

import time

from session import GROUND, H, W, YELLOW
from harness import Picture, check, log, wait_until  # tools/ is on the path (session.py)
from harness.drop import DropSource
from case_tools import check_still_title, focus_on, prompt_s, same_stage, score_now, wait_retry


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


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}
