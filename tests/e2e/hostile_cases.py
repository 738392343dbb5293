"""Cases from desktops that do not play along: no window manager to grant
full screen, a second screen, a server that refuses the client or lacks an
extension, odd program names, tight memory limits, a Wayland compositor
without a seat, a manager that keeps its own size, one that crashed and
left its mark, one killed mid-game. README.md in this folder says what each
guards."""

import os
import resource
import shutil
import socket
import sys
import threading
import time

import harness
from session import H, W, WHITE, Skipped, check_report, scaled_fullscreen
from harness import Failure, check, differences, log, wait_until  # tools/ is on the path (session.py)

def bare_desktop(s, screens=None, server_args=()):
    """The case's X server without a window manager."""
    s.desktop.wm = False
    if screens:
        s.desktop.screens = list(screens)
    s.desktop.server_args = list(server_args)
    s.start_desktop()


def check_window_picture(s, want, why):
    x, y, width, height, viewable = s.geom()
    check((width, height) == (W, H), f"{why}: the window stays 640 x 480 ({width} x {height})")
    pic = s.grab()
    n, first = differences(want, pic)
    check(n == 0, f"{why}: the window shows the picture one to one ({n} pixels differ, "
          f"first {first}, picture in {s.save(pic, 'mismatch')})")


def case_fullscreen_no_wm(s):
    """Alt+Enter with nobody to grant full screen: the window stays the
    window and its picture stays exact, on the title and in play."""
    bare_desktop(s)
    s.start_game()
    title = s.expected_title_rgb()
    for n in range(1, 4):
        s.combo("Alt_L", "Return")
        s.x.sync()
        time.sleep(0.4)  # no window manager will answer: give the program time to draw
        check_window_picture(s, title, f"after Alt+Enter {n}")
    s.start_play()  # fails unless the stage's borders are where they belong
    pic = s.grab()
    check(pic.row(0) == [WHITE] * W and pic.row(470) == [WHITE] * W, "the stage is shown whole")
    s.quit_with_esc_held()


def case_second_screen(s):
    """DISPLAY naming screen 1 of two: the window opens centred there."""
    bare_desktop(s, screens=((1280, 1024), (800, 600)))
    from harness.x import XClient
    s.env["DISPLAY"] += ".1"
    s.x.close()
    s.desktop.x = XClient(s.env["DISPLAY"])  # its root is screen 1's now
    s.start_game()
    x, y, width, height, viewable = s.geom()
    log(f"window at ({x}, {y}) on screen 1, {width} x {height}")
    check((x, y) == ((800 - W) // 2, (600 - H) // 2), f"centred on screen 1 (at {x}, {y})")
    s.tap("Escape")
    check(s.wait_exit(3) == 0, "Esc on the title ends the program with status 0")


def xauth_entry(secret):
    """An X authority entry for this host's local connections to any display
    number (an empty number matches every one)."""
    def counted(b):
        return len(b).to_bytes(2, "big") + b
    family_local = 256
    return family_local.to_bytes(2, "big") + counted(socket.gethostname().encode()) + \
        counted(b"") + counted(b"MIT-MAGIC-COOKIE-1") + counted(secret)


def case_refused(s):
    """A server that refuses the client: stderr holds the report and nothing
    else (Xlib's own complaint included). With the server's cookie in its
    XAUTHORITY the same program is let in."""
    cookie = os.path.join(s.tmp, "cookie")
    with open(cookie, "wb") as f:
        f.write(xauth_entry(os.urandom(16)))
    os.environ["XAUTHORITY"] = cookie  # for the harness's own connection
    bare_desktop(s, server_args=["-auth", cookie])
    env = dict(s.env, XAUTHORITY=os.path.join(s.tmp, "none"))
    game = s.spawn("refused", [s.args.app], env=env)
    code = game.wait(10)
    check(code is not None, "a refused client ends at once")
    check_report(code, game.stdout(), game.stderr(), "refused by the server")
    shows_title_on_x(s, "let-in", dict(s.env, XAUTHORITY=cookie), "the server's cookie")


def case_no_randr(s):
    """A server without RANDR: a normal run writes nothing on stderr."""
    bare_desktop(s, server_args=["-extension", "RANDR"])
    s.start_game()
    s.tap("Escape")
    code = s.wait_exit(3)
    err = s.game.stderr()
    log(f"without RANDR: status {code}, stderr {err!r}")
    check(code == 0, f"Esc on the title ends with status 0 ({code})")
    check(err == b"", f"nothing on stderr ({err!r})")


def decode_wm_name(prop):
    """WM_NAME's text from its type and bytes: STRING is Latin-1; compound
    text here is Latin-1 too, between the designations of its two halves."""
    check(prop is not None and prop[1] == 8, f"WM_NAME is set ({prop})")
    type_name, data = prop[0], prop[2]
    check(type_name in ("STRING", "COMPOUND_TEXT"), f"WM_NAME is STRING or COMPOUND_TEXT "
          f"({type_name})")
    if type_name == "COMPOUND_TEXT":
        for designation in (b"\x1b-A", b"\x1b(B"):
            data = data.replace(designation, b"")
        check(b"\x1b" not in data, f"compound text in Latin-1 only ({data!r})")
    return data.decode("latin-1")


def case_caption(s):
    """The caption is the name the program was started by (argv[0]'s last
    part, a symlink's own), without its last extension, and WM_NAME holds
    it in an encoding X defines; an empty argv[0] falls back to the file."""
    s.start_desktop()
    cases = [  # (how the file is made, its name, argv[0], caption)
        ("link", "my.game.bin", "./my.game.bin", "my.game"),
        ("copy", "spaced ünï cødé.x86_64", "spaced ünï cødé.x86_64", "spaced ünï cødé"),
        (None, None, "", "upswing"),
    ]
    folder = os.path.join(s.tmp, "bin")
    os.mkdir(folder)
    wrong = []
    for how, name, argv0, caption in cases:
        path = os.path.join(folder, name) if name else s.args.app
        if how == "link":
            os.symlink(s.args.app, path)
        elif how == "copy":
            shutil.copy(s.args.app, path)
        s.game = s.spawn("upswing", [argv0], executable=path)
        w = s.window = s.desktop.wait_window(15, s.game, pid=s.game.pid)
        s.wait_picture(s.expected_title_rgb(), 10, "the title screen")
        net = s.x.text(w, "_NET_WM_NAME")
        old = decode_wm_name(s.x.property(w, "WM_NAME"))
        log(f"argv[0] {argv0!r}: _NET_WM_NAME {net!r}, WM_NAME {old!r}")
        if net != caption:
            wrong.append(f"argv[0] {argv0!r}: _NET_WM_NAME is {net!r}, not {caption!r}")
        if old != caption:
            wrong.append(f"argv[0] {argv0!r}: WM_NAME is {old!r}, not {caption!r}")
        s.tap("Escape")
        check(s.wait_exit(3) == 0, "Esc on the title ends the program")
    check(not wrong, "; ".join(wrong))


def shows_title(s, window):
    pic = s.desktop.grab(window, 0, 0, W, H)
    return pic is not None and pic.rgb == s.expected_title_rgb()


def case_memory_limits(s):
    """Address-space limits around what start-up needs: each run either
    shows the title (and ends on Esc) or ends with status 1 and exactly the
    report; none aborts, hangs or prints anything else. Below the lowest
    limits the dynamic loader itself gives up, before the program runs."""
    if s.args.sanitized:
        raise Skipped("the sanitizers reserve more address space than any limit here")
    bare_desktop(s)
    outcomes = []
    for mb in range(18, 42):
        def limit(mb=mb):
            resource.setrlimit(resource.RLIMIT_AS, (mb << 20, mb << 20))

        game = s.spawn(f"limit{mb}", [s.args.app], setup=limit)
        s.game = game
        ids = None
        deadline = time.monotonic() + 10
        while game.alive() and time.monotonic() < deadline:
            ids = s.x.find_windows(pid=game.pid)
            if ids and shows_title(s, ids[0]):
                break
            time.sleep(0.05)
        if game.alive():
            check(ids, f"{mb} MB: the program runs, so its window is shown")
            s.tap("Escape")
            code = game.wait(5)
            check(code == 0, f"{mb} MB: the title ends on Esc with status 0 ({code}, "
                  f"stderr {game.stderr()[-300:]!r})")
            check(game.stderr() == b"", f"{mb} MB: nothing on stderr ({game.stderr()!r})")
            outcomes.append(f"{mb}:ran")
            continue
        code, err = game.wait(1), game.stderr()
        if code == 127 and b"error while loading shared libraries" in err:
            outcomes.append(f"{mb}:loader")
            continue
        check_report(code, game.stdout(), err, f"{mb} MB")
        outcomes.append(f"{mb}:report")
    log("outcomes " + " ".join(outcomes))
    check(outcomes[-1].endswith("ran"), "the program runs with the highest limit tried")


def case_wayland_no_seat(s):
    """A Wayland compositor without a seat (weston's headless backend): SDL's
    Wayland driver would crash there; the program reports instead, or uses
    X11 when a DISPLAY is there too."""
    weston = shutil.which("weston")
    check(weston is not None, "weston is installed (scripts/packages/test.txt)")
    runtime = os.path.join(s.tmp, "runtime")
    os.mkdir(runtime, 0o700)
    env = dict(s.env, XDG_RUNTIME_DIR=runtime)
    env.pop("DISPLAY", None)
    s.spawn("weston", [weston, "--backend=headless-backend.so", "--socket=wayland-hostile",
                       "--idle-time=0", "--no-config"], env=env)
    socket = os.path.join(runtime, "wayland-hostile")
    wait_until(lambda: os.path.exists(socket), 10, what="weston's socket")
    env["WAYLAND_DISPLAY"] = "wayland-hostile"
    for driver in (None, "wayland"):
        run_env = dict(env)
        if driver:
            run_env["SDL_VIDEODRIVER"] = driver
        game = s.spawn(f"wayland-{driver}", [s.args.app], env=run_env)
        code = game.wait(10)
        check(code is not None, "the program ends at once")
        check_report(code, game.stdout(), game.stderr(),
                     f"weston without a seat, SDL_VIDEODRIVER {driver}")
    # With an X server beside it, the window opens there, whatever driver is asked for.
    bare_desktop(s)
    s.start_game(env=dict(env, DISPLAY=s.env["DISPLAY"], SDL_VIDEODRIVER="wayland"))
    s.tap("Escape")
    check(s.wait_exit(3) == 0, "beside X11, the program runs there and ends on Esc")


def case_hostile_clients(s):
    """Client messages any other client may send the window: drag-and-drop
    naming windows that do not exist, types and protocols nobody interned,
    and a flood of them. The game runs on, its picture intact, and nothing
    reaches stderr (an X error there would have ended it)."""
    from Xlib import display as xdisplay
    from Xlib.protocol import event
    s.start_desktop()
    s.start_game()
    d = xdisplay.Display(s.env["DISPLAY"])
    target = d.create_resource_object("window", s.window)
    gone = d.screen().root.create_window(0, 0, 1, 1, 0, 0)
    gone.destroy()
    d.sync()
    atom = d.intern_atom
    never = 0x1FFFFFFF  # no atom: the server has not that many
    messages = [  # (what, type, data)
        ("XdndPosition naming a missing window", atom("XdndPosition"),
         [gone.id, 0, (100 << 16) | 100, 0, atom("XdndActionCopy")]),
        ("XdndDrop from a missing window", atom("XdndDrop"), [gone.id, 0, 0, 0, 0]),
        ("XdndEnter naming unknown types", atom("XdndEnter"), [gone.id, 5 << 24, never, never, 0]),
        ("a type nobody interned", never, [1, 2, 3, 4, 5]),
        ("WM_PROTOCOLS naming an unknown protocol", atom("WM_PROTOCOLS"), [never, 0, 0, 0, 0]),
        ("_NET_WM_STATE naming unknown states", atom("_NET_WM_STATE"), [1, never, never, 0, 0]),
    ]

    def send(kind, data):
        target.send_event(event.ClientMessage(window=target, client_type=kind, data=(32, data)))

    try:
        for what, kind, data in messages:
            send(kind, data)
            d.sync()
            time.sleep(0.1)
            check(s.alive() and s.game.stderr() == b"", f"after {what}: running, stderr "
                  f"{s.game.stderr()[-300:]!r}")
        for i in range(20000):
            send(*messages[i % len(messages)][1:])
        d.sync()
    finally:
        d.close()
    s.wait_picture(s.expected_title_rgb(), 10, "the title after 20000 hostile messages")
    s.start_play()
    s.quit_with_esc_held()
    check(s.game.stderr() == b"", f"nothing on stderr ({s.game.stderr()[-300:]!r})")


def case_no_dbus_autolaunch(s):
    """No session bus named in the environment: the program starts none (a
    dbus-launch first on PATH is never run) and writes nothing under HOME."""
    s.start_desktop()
    home = os.path.join(s.tmp, "home")
    tools = os.path.join(s.tmp, "tools")
    os.mkdir(home)
    os.mkdir(tools)
    called = os.path.join(s.tmp, "dbus-launch-called")
    for name in ("dbus-launch", "dbus-daemon"):
        fake = os.path.join(tools, name)
        with open(fake, "w") as f:
            f.write(f"#!/bin/sh\ntouch '{called}'\nexit 1\n")
        os.chmod(fake, 0o755)
    env = {k: v for k, v in s.env.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
    env.update(HOME=home, PATH=tools + os.pathsep + env.get("PATH", "/usr/bin:/bin"))
    s.start_game(env=env)
    s.start_play()
    s.quit_with_esc_held()
    check(not os.path.exists(called), "dbus-launch (or dbus-daemon) was run")
    written = [os.path.join(root, f) for root, dirs, files in os.walk(home) for f in dirs + files]
    check(not written, f"written under HOME: {written}")


def case_sixteen_bits(s):
    """A 16-bit screen (5-6-5 pixels): the title and a stage as the palette
    shows at that depth, in the window and in full screen under openbox."""
    from harness.x import as_565
    s.desktop.screens = [(1280, 1024, 16)]
    s.start_desktop()
    s.start_game(wait_title=False)
    title = as_565(s.expected_title_rgb())
    s.wait_picture(title, 10, "the title in 5-6-5 colours")
    s.combo("Alt_L", "Return")
    s.wait_picture(as_565(scaled_fullscreen(s.expected_title_rgb())), 5,
                   "the title scaled 2 x 2 in full screen", screen=True)
    s.combo("Alt_L", "Return")
    s.wait_picture(title, 5, "the title back in the window")
    s.tap("Escape")
    check(s.wait_exit(3) == 0, "Esc on the title ends the program with status 0")



class SilentServer:
    """A display server's socket that takes every connection and never
    answers (a stopped session, a frozen compositor): a Wayland socket at
    `path`, or X's abstract socket for display number `x_display`."""

    def __init__(self, path=None, x_display=None):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path if path else "\0/tmp/.X11-unix/X%d" % x_display)
        self.listener.listen(8)
        self.listener.settimeout(0.1)
        self.taken = []
        self.running = True
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    @staticmethod
    def free_x_display():
        """An X display number no server uses (nor the file socket of one)."""
        for n in range(700, 1000):
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            try:
                return n, SilentServer(x_display=n)
            except OSError:
                continue
        raise Failure("no free X display number for a silent server")

    def _accept(self):
        while self.running:
            try:
                self.taken.append(self.listener.accept()[0])
            except socket.timeout:
                continue
            except OSError:
                return

    def close(self):
        self.running = False
        self.thread.join()
        for c in self.taken:
            c.close()
        self.listener.close()


def silent_wayland(s, name="wayland-silent"):
    """A silent Wayland socket in a runtime folder of its own; the
    environment that names it (or only the runtime folder, for wayland-0)."""
    runtime = os.path.join(s.tmp, "runtime-" + name)
    os.mkdir(runtime, 0o700)
    server = SilentServer(path=os.path.join(runtime, name))
    env = {k: v for k, v in s.env.items() if k not in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
    env["XDG_RUNTIME_DIR"] = runtime
    if name != "wayland-0":
        env["WAYLAND_DISPLAY"] = name
    return server, env


def ends_with_report(s, name, env, why, seconds=10, setup=None, before=b""):
    """The program, run in env, ends by itself with status 1 and the report
    (after `before` on stderr)."""
    game = s.spawn(name, [s.args.app], env=env, setup=setup)
    code = game.wait(seconds)
    if code is None:
        game.kill()
        raise Failure(f"{why}: the program still waits after {seconds} s")
    err = game.stderr()
    check(err.startswith(before), f"{why}: stderr starts with {before!r} ({err!r})")
    check_report(code, game.stdout(), err[len(before):], why)


def shows_title_on_x(s, name, env, why, setup=None):
    """The program, run in env, shows its title on the case's X server and
    ends on Esc with nothing on stderr."""
    s.game = s.spawn(name, [s.args.app], env=env, setup=setup)
    s.window = s.desktop.wait_window(s.WINDOW_SECONDS, s.game, pid=s.game.pid)
    s.wait_picture(s.expected_title_rgb(), s.TITLE_SECONDS, f"{why}: the title on X11")
    s.tap("Escape")
    code = s.wait_exit(5)
    check(code == 0, f"{why}: Esc on the title ends with status 0 ({code})")
    check(s.game.stderr() == b"", f"{why}: nothing on stderr ({s.game.stderr()[-300:]!r})")


def case_display_choice(s):
    """Which display system the program takes: an X11 session naming no
    compositor passes over the default socket (a live one, which would
    hold it, left in the runtime folder); elsewhere that socket is tried
    first; UPSWING_DISPLAY names one system alone, and a bad value is said
    with the choices before the report."""
    bare_desktop(s)
    stale, env = silent_wayland(s, "wayland-0")
    try:
        shows_title_on_x(s, "x11-session", dict(env, XDG_SESSION_TYPE="x11"), "an X11 session")
        check(not stale.taken, "an X11 session without WAYLAND_DISPLAY leaves wayland-0 alone")
        shows_title_on_x(s, "forced-x11", dict(env, UPSWING_DISPLAY="x11", WAYLAND_DISPLAY="wayland-0"),
                         "UPSWING_DISPLAY=x11")
        check(not stale.taken, "UPSWING_DISPLAY=x11 leaves the compositor named alone")
        shows_title_on_x(s, "no-session", env, "no session type, a silent wayland-0")
        check(len(stale.taken) == 1, f"without a session type wayland-0 is tried first "
              f"({len(stale.taken)} connections)")
        ends_with_report(s, "forced-wayland", dict(env, UPSWING_DISPLAY="wayland",
                                                   XDG_SESSION_TYPE="x11"),
                         "UPSWING_DISPLAY=wayland, its compositor silent: no X11 instead")
        check(len(stale.taken) == 2, "UPSWING_DISPLAY=wayland tries wayland-0 in an X11 session")
    finally:
        stale.close()
    said = (b'upswing: UPSWING_DISPLAY is "wayland,x11": it names the display system to use, '
            b'wayland or x11 (unset, the first that answers)\n')
    ends_with_report(s, "bad-choice", dict(s.env, UPSWING_DISPLAY="wayland,x11"),
                     "a bad UPSWING_DISPLAY", before=said)


def case_silent_servers(s):
    """Servers that take the connection and never answer: the program does
    not wait for them for good. It ends with the report where nothing else
    answers (a silent compositor, a silent X server, both), and shows its
    window on X11 beside a silent compositor (display_choice)."""
    bare_desktop(s)
    compositor, wayland_env = silent_wayland(s)
    number, x_server = SilentServer.free_x_display()
    try:
        alone = {k: v for k, v in wayland_env.items() if k != "DISPLAY"}
        ends_with_report(s, "silent-wayland", alone, "a silent compositor alone")
        x_alone = {k: v for k, v in s.env.items() if k != "WAYLAND_DISPLAY"}
        x_alone["DISPLAY"] = ":%d" % number
        ends_with_report(s, "silent-x", x_alone, "a silent X server alone")
        ends_with_report(s, "both-silent", dict(alone, DISPLAY=":%d" % number),
                         "a silent compositor and a silent X server")
        check(len(compositor.taken) == 2 and len(x_server.taken) == 2,
              f"each was connected to ({len(compositor.taken)} and {len(x_server.taken)} times)")
    finally:
        compositor.close()
        x_server.close()


def case_file_size_limit(s):
    """A file-size limit (ulimit -f 100) too small for the picture's shared
    buffers on Wayland: no signal ends the program. On weston alone it ends
    with the report; with an X server beside it the window opens there."""
    from harness.weston import Weston
    bare_desktop(s)
    weston = Weston(s.desktop, size=(1024, 768))

    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (100 * 1024, 100 * 1024))

    ends_with_report(s, "limited-wayland", weston.env, "weston under ulimit -f 100", setup=limit)
    shows_title_on_x(s, "limited-both", dict(weston.env, DISPLAY=s.env["DISPLAY"]),
                     "weston and X11 under ulimit -f 100", setup=limit)
def case_undone_resize(s):
    """A manager that keeps the window at a size of its own (harness.keeper,
    700 x 500): the game asks for 640 x 480 back, is refused, and once the
    window has settled its window thread sleeps on the idle title: it woke
    every 50 ms for as long as the game ran."""
    bare_desktop(s)
    tools = os.path.dirname(os.path.dirname(os.path.abspath(harness.__file__)))
    keeper = s.spawn("keeper", [sys.executable, "-m", "harness.keeper", "700", "500"],
                     env=dict(s.env, PYTHONPATH=tools))

    def ready():
        check(keeper.alive(), f"the keeper runs ({keeper.stderr()[-500:]!r})")
        with open(keeper.out_path) as f:
            return f.read().startswith("ready")

    wait_until(ready, 10, what="the keeper to hold the screen")
    s.start_game(wait_title=False)
    wait_until(lambda: s.geom()[2:4] == (700, 500), 10, what="the keeper's size")
    title = s.expected_title_rgb()
    wait_until(lambda: (lambda p: p is not None and p.rgb == title)(
        s.grab(30, 10)), 10, what="the title centred in the kept window")
    time.sleep(1)  # the start's own work (the controllers, the icon) done
    before = s.game.wakeups()
    time.sleep(3)
    woken = s.game.wakeups() - before
    log(f"the window thread woke {woken} times in 3 s on the idle title at 700 x 500")
    check(s.geom()[2:4] == (700, 500), "the keeper kept its size")
    check(woken < 10, f"the window thread sleeps on the idle title (woke {woken} times in 3 s)")
    s.tap("Escape")
    check(s.wait_exit(3) == 0, "Esc on the title ends the program with status 0")


def plant_wm_check(s, named):
    """The root's _NET_SUPPORTING_WM_CHECK set to name a window of a client
    that then goes, as a crashed manager leaves it: `named` "gone" (the
    window went with its client) or "silent" (a window that is there but
    names nothing back, left by some other client)."""
    from Xlib import X, Xatom, display as xdisplay
    d = xdisplay.Display(s.env["DISPLAY"])
    root = d.screen().root
    check_atom = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
    w = root.create_window(-10, -10, 1, 1, 0, 0)
    if named == "gone":
        w.change_property(check_atom, Xatom.WINDOW, 32, [w.id])
    else:
        d.set_close_down_mode(X.RetainPermanent)  # the window outlives the connection
    root.change_property(check_atom, Xatom.WINDOW, 32, [w.id])
    d.sync()
    d.close()
    wait_until(lambda: s.x.cardinals(s.x.root, "_NET_SUPPORTING_WM_CHECK") == [w.id], 5,
               what="the check property on the root")
    return w.id


def case_stale_wm_check(s):
    """No window manager, but the root's check property left naming a window
    that is gone, or one that does not name itself back: the window takes
    the focus itself as it does with no manager, and Esc typed on the title,
    with the pointer outside the window, ends the program."""
    bare_desktop(s)
    for named in ("gone", "silent"):
        plant_wm_check(s, named)
        s.x.motion(5, 5)  # outside the window: keys do not follow the pointer in
        s.start_game()
        wait_until(lambda: s.x.focus_window() == s.window, 5,
                   what=f"the window to take the focus (check window {named})")
        s.tap("Escape")
        check(s.wait_exit(3) == 0, f"check window {named}: Esc on the title ends the program")


def case_wm_comes_and_goes(s):
    """A window manager arriving during the game is used (Alt+Enter gives
    full screen, which only a manager grants), and one killed mid-game leaves
    a game that still hears: the window, mapped again on the bare root,
    takes the focus; with the focus then on no window, a click on the window
    (any button) gives it the focus, and Esc typed on the title ends it."""
    from Xlib import X
    bare_desktop(s)
    s.start_game()
    s.desktop.start_wm("openbox")
    wait_until(lambda: s.x.property(s.window, "_NET_FRAME_EXTENTS"), 10,
               what="openbox to frame the window")
    s.x.activate(s.window)
    s.x.wait_active(s.window)
    s.combo("Alt_L", "Return")
    s.wait_picture(scaled_fullscreen(s.expected_title_rgb()), 5,
                   "full screen from the manager that came", screen=True)
    s.combo("Alt_L", "Return")
    s.wait_picture(s.expected_title_rgb(), 5, "the title back in the window")
    manager = next(p for p in s.desktop.processes if p.name == "openbox")
    manager.kill()
    check(manager.wait(5) is not None, "openbox is gone")
    window = s.x.d.create_resource_object("window", s.window)
    wait_until(lambda: window.query_tree().parent.id == s.x.root and s.geom()[4], 5,
               what="the window back on the bare root, shown")
    # Mapped again with nobody to give it the focus, it takes the focus as
    # it does when no manager ran from the start.
    wait_until(lambda: s.x.focus_window() == s.window, 5, what="the window to take the focus")
    s.x.d.set_input_focus(X.NONE, X.RevertToNone, X.CurrentTime)
    s.x.sync()
    wait_until(lambda: s.x.focus_window() in (0, None), 3, what="the focus on no window")
    x, y = s.geom()[:2]
    s.x.click(x + W // 2, y + H // 2, button=3)  # the left one would start a game
    wait_until(lambda: s.x.focus_window() == s.window, 5, what="the click to give the focus")
    s.tap("Escape")
    check(s.wait_exit(3) == 0, "Esc typed on the title ends the program")


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}
