"""The window as the desktop handles it: its caption, size, place and
pointer, full screen by Alt+Enter and asked through openbox (maximise,
_NET_WM_STATE), the close button and Alt+F4, minimising, and the X server
killed. README.md in this folder says what each case guards."""

import os
import time

from session import (GROUND, H, SCREEN_H, SCREEN_W, W, YELLOW, fullscreen_on, scaled_fullscreen,
                     toggle, windowed)
from harness import Failure, Picture, check, log, wait_until  # tools/ is on the path (session.py)
from case_tools import (check_still_title, close_request, focus_on, pillars, prompt_s, retry_shown,
                        same_stage, score_now, wait_retry)


def trail_end(pic):
    """The ball's x while it rolls: the last yellow pixel of the ground row."""
    row = pic.row(GROUND)
    xs = [x for x in range(W) if row[x] == YELLOW]
    return xs[-1] if xs else -1


def present(value, name):
    """A window property that must be there."""
    check(value is not None, f"{name} is set")
    return value


def check_running(s, why, span=0.25):
    """The ball still rolls: the score goes up over span seconds."""
    a = score_now(s)
    time.sleep(span)
    b = score_now(s)
    check(s.alive() and b > a, f"{why}: the game goes on (score {a} -> {b})")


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


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}
