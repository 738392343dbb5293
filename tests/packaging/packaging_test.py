#!/usr/bin/env python3
"""Checks of what we ship: the desktop entry, the metainfo, the manual page,
the hardened binary, the installed tree, the .deb and the tarball CPack makes,
lintian's verdict on the .deb, and the .deb installed and started on the
shared harness's desktop (Xvfb and openbox).

One subcommand per CTest test. Exit status 0 passes, 77 skips (the reason is
printed), anything else fails. The Debian tools used here come from
scripts/packages/test.txt (scripts/setup.sh installs them).
"""
import argparse
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

APP_ID = "org.upswing.Upswing"
SKIP = 77

INSTALLED_FILES = [
    "share/applications/" + APP_ID + ".desktop",
    "share/doc/upswing/changelog.gz",
    "share/doc/upswing/copyright",
    "share/icons/hicolor/128x128/apps/" + APP_ID + ".png",
    "share/icons/hicolor/256x256/apps/" + APP_ID + ".png",
    "share/icons/hicolor/48x48/apps/" + APP_ID + ".png",
    "share/man/man6/upswing.6.gz",
    "share/metainfo/" + APP_ID + ".metainfo.xml",
]
ICON_SIZES = (48, 128, 256)


class Failure(Exception):
    pass


def run(cmd, check=True, **kwargs):
    """Runs a command, echoing it and its output so a failure explains itself."""
    print("$ " + " ".join(cmd), flush=True)
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            **kwargs)
    if result.stdout:
        print(result.stdout.rstrip(), flush=True)
    if check and result.returncode != 0:
        raise Failure("%s exited with status %d" % (cmd[0], result.returncode))
    return result


def need(tool):
    if shutil.which(tool) is None:
        raise Failure("%s is not installed: run scripts/setup.sh" % tool)


def expect(condition, message):
    if not condition:
        raise Failure(message)


def expect_same_files(found, wanted, where):
    found, wanted = sorted(found), sorted(wanted)
    missing = [f for f in wanted if f not in found]
    extra = [f for f in found if f not in wanted]
    expect(not missing and not extra,
           "%s: missing %s, unexpected %s" % (where, missing or "nothing", extra or "nothing"))


def desktop_keys(path):
    keys = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                keys[key] = value
    return keys


def png_header(path):
    """(width, height, bit depth, colour type) from a PNG's IHDR."""
    with open(path, "rb") as f:
        data = f.read(33)
    expect(data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", path + " is not a PNG")
    return struct.unpack(">IIBB", data[16:26])


# --- validators -----------------------------------------------------------


def cmd_desktop(args):
    need("desktop-file-validate")
    run(["desktop-file-validate", args.file])
    keys = desktop_keys(args.file)
    # Docks match the window (class org.upswing.Upswing) to this entry.
    expect(keys.get("StartupWMClass") == APP_ID, "StartupWMClass is not " + APP_ID)
    expect(keys.get("Icon") == APP_ID, "Icon is not " + APP_ID)
    expect(keys.get("Categories") == "Game;ArcadeGame;", "Categories is not Game;ArcadeGame;")


def cmd_metainfo(args):
    need("appstreamcli")
    run(["appstreamcli", "validate", "--no-net", "--explain", args.file])


def cmd_manual(args):
    need("man")
    # Lintian runs the same check on the packaged page.
    result = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", args.page],
                 env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
    expect("warning" not in result.stdout.lower(), "groff warns about the manual page")
    # The page quotes the report the program really writes when it cannot
    # open its screen; the program decides it, so ask the program.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
    result = subprocess.run([args.binary], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env=env, timeout=30)
    expect(result.returncode == 1, "without a display the program exited with %d, not 1"
           % result.returncode)
    report = [line for line in result.stderr.decode().split("\r\n") if "Aborting" in line]
    expect(len(report) == 1, "no runtime error report on stderr: %r" % result.stderr)
    with open(args.page, encoding="utf-8") as f:
        page = f.read()
    print("report: " + report[0])
    expect("\n" + report[0] + "\n" in page, "the manual page does not quote: " + report[0])


def cmd_hardening(args):
    if args.skip:
        print("skipped: " + args.skip)
        return SKIP
    need("hardening-check")
    # Control-flow protection is not asked for: Debian 12's C start files
    # carry no IBT/SHSTK note, so no program linked here can show one.
    run(["hardening-check", "--nocfprotection", args.binary])


# --- the installed tree ---------------------------------------------------


def check_tree(prefix, files, binary):
    """What must hold of an installed tree, whatever its layout."""
    for size in ICON_SIZES:
        png = os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/%s.png" % (size, size, APP_ID))
        width, height, depth, colour_type = png_header(png)
        expect((width, height, depth, colour_type) == (size, size, 8, 6),
               "%s is %dx%d depth %d type %d, not %dx%d RGBA" % (png, width, height, depth,
                                                                 colour_type, size, size))
    for name in ("share/man/man6/upswing.6.gz", "share/doc/upswing/changelog.gz"):
        path = os.path.join(prefix, name)
        with open(path, "rb") as f:
            head = f.read(8)
        expect(head[4:8] == b"\0\0\0\0", path + " carries a timestamp (gzip without -n)")
        with gzip.open(path, "rt", encoding="utf-8") as f:
            expect(len(f.read()) > 0, path + " is empty")
    with open(os.path.join(prefix, "share/metainfo", APP_ID + ".metainfo.xml")) as f:
        metainfo = f.read()
    expect("<id>%s</id>" % APP_ID in metainfo, "the metainfo's id is not " + APP_ID)
    expect('<launchable type="desktop-id">%s.desktop</launchable>' % APP_ID in metainfo,
           "the metainfo does not launch " + APP_ID + ".desktop")
    expect(os.access(os.path.join(prefix, binary), os.X_OK), binary + " is not executable")


def listed_files(root):
    out = []
    for dirpath, _, names in os.walk(root):
        out += [os.path.relpath(os.path.join(dirpath, n), root) for n in names]
    return out


def cmd_install_tree(args):
    with tempfile.TemporaryDirectory(prefix="upswing-install-") as prefix:
        run(["cmake", "--install", args.build_dir, "--prefix", prefix])
        expect_same_files(listed_files(prefix), INSTALLED_FILES + ["bin/upswing"],
                          "cmake --install")
        check_tree(prefix, INSTALLED_FILES, "bin/upswing")
        keys = desktop_keys(os.path.join(prefix, "share/applications", APP_ID + ".desktop"))
        expect(keys.get("Exec") == "upswing", "the installed entry runs %r" % keys.get("Exec"))


# --- the packages ---------------------------------------------------------


def package_paths(out, version):
    deb = os.path.join(out, "upswing_%s_%s.deb" % (version, deb_architecture()))
    tgz = os.path.join(out, "upswing-%s-Linux.tar.gz" % version)
    return deb, tgz


def deb_architecture():
    return run(["dpkg", "--print-architecture"]).stdout.strip()


def cmd_cpack(args):
    if args.skip:
        print("skipped: " + args.skip)
        return SKIP
    need("dpkg-shlibdeps")
    shutil.rmtree(args.out, ignore_errors=True)
    run(["cpack", "-G", "DEB;TGZ", "-B", args.out, "--config",
         os.path.join(args.build_dir, "CPackConfig.cmake")], cwd=args.build_dir)
    for path in package_paths(args.out, args.version):
        expect(os.path.isfile(path), "cpack made no " + path)


def cmd_deb_contents(args):
    deb, tgz = package_paths(args.out, args.version)
    need("dpkg-deb")
    depends = run(["dpkg-deb", "--field", deb, "Depends"]).stdout
    # dpkg-shlibdeps computes this from the binary's own needs.
    expect("libsdl2-2.0-0" in depends, "the .deb does not depend on libsdl2-2.0-0")
    with tempfile.TemporaryDirectory(prefix="upswing-deb-") as root:
        run(["dpkg-deb", "-x", deb, root])
        found = [f for f in listed_files(root)]
        expect_same_files(found, ["usr/" + f for f in INSTALLED_FILES] + ["usr/games/upswing"],
                          deb)
        usr = os.path.join(root, "usr")
        check_tree(usr, INSTALLED_FILES, "games/upswing")
        entry = os.path.join(usr, "share/applications", APP_ID + ".desktop")
        run(["desktop-file-validate", entry])
        expect(desktop_keys(entry).get("Exec") == "/usr/games/upswing",
               "the packaged entry does not run /usr/games/upswing")
        elf = run(["file", "-b", os.path.join(usr, "games/upswing")]).stdout
        expect("not stripped" not in elf, "the packaged binary is not stripped")
    with tempfile.TemporaryDirectory(prefix="upswing-tgz-") as root:
        run(["tar", "-xzf", tgz, "-C", root])
        top = "upswing-%s-Linux" % args.version
        expect_same_files(listed_files(root),
                          [top + "/" + f for f in INSTALLED_FILES + ["bin/upswing"]], tgz)


def cmd_lintian(args):
    need("lintian")
    deb, _ = package_paths(args.out, args.version)
    # Warnings fail too: none are left, and a new one should be looked at.
    run(["lintian", "--fail-on", "error,warning", "--display-info", "--pedantic", deb])


# --- the package installed --------------------------------------------------


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what)


def shows_title(pic):
    """The title screen: "UPSWING" in the cells of row 28, the start panel's
    white border, and no top border (a stage would have one on row 0)."""
    white = (255, 255, 255)
    title = sum(pic.at(x, y) == white for x in range(296, 352) for y in range(216, 224))
    border = all(pic.at(x, 380) == white for x in range(212, 429))
    top = any(pic.at(x, 0) != (0, 0, 0) for x in range(640))
    return title > 40 and border and not top


def title_shown(desktop, window):
    """Whether the window shows the title; False while it cannot be read yet
    (it is found by its class before it is mapped)."""
    pic = desktop.grab(window)
    if pic is None:
        return False
    expect((pic.width, pic.height) == (640, 480), "the window is not 640 x 480")
    return shows_title(pic)


def cmd_deb_install(args):
    if os.geteuid() != 0:
        print("skipped: installing the .deb needs root (dpkg -i)")
        return SKIP
    status = run(["dpkg-query", "-W", "-f=${Status}", "upswing"], check=False).stdout
    if "installed" in status and "not-installed" not in status:
        print("skipped: a package named upswing is already installed here; not touching it")
        return SKIP
    for tool in ("Xvfb", "openbox"):
        need(tool)
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    import harness

    deb, _ = package_paths(args.out, args.version)
    run(["dpkg", "-i", deb])
    try:
        with harness.Desktop(wm=True, prefix="upswing-deb-install-") as desktop:
            x = desktop.x
            print("& /usr/games/upswing", flush=True)
            game = desktop.spawn("upswing", ["/usr/games/upswing"])
            window = desktop.wait_window(20, game, viewable=False, wm_class=APP_ID)
            wm_class, name = x.property(window, "WM_CLASS"), x.property(window, "WM_NAME")
            print("WM_CLASS %r, WM_NAME %r" % (wm_class, name))
            expect(wm_class == ("STRING", 8, ("%s\0%s\0" % (APP_ID, APP_ID)).encode()),
                   "wrong WM_CLASS")
            expect(name == ("STRING", 8, b"upswing"), 'the caption is not "upswing"')
            wait_for("the title screen", lambda: title_shown(desktop, window), 20)
            print("the installed upswing shows its title screen")

            x.activate(window)
            # Esc typed on the title ends the game. Type it again if a key is
            # lost on a busy machine: what is judged here is the exit status.
            code = None
            for attempt in range(1, 21):
                x.press("Escape")
                code = game.wait(0.5)
                if code is not None:
                    break
                print("still running after Esc number %d" % attempt)
            expect(code is not None, "Esc on the title did not end the game")
            expect(code == 0, "Esc on the title ended the game with status %d" % code)
    except harness.Failure as failure:
        raise Failure(str(failure))
    finally:
        run(["dpkg", "--purge", "upswing"], check=False)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("desktop")
    p.add_argument("file")
    p = sub.add_parser("metainfo")
    p.add_argument("file")
    p = sub.add_parser("manual")
    p.add_argument("--page", required=True)
    p.add_argument("--binary", required=True)
    p = sub.add_parser("hardening")
    p.add_argument("--binary", required=True)
    p.add_argument("--skip", default="")
    p = sub.add_parser("install-tree")
    p.add_argument("--build-dir", required=True)
    for name in ("cpack", "deb-contents", "lintian", "deb-install"):
        p = sub.add_parser(name)
        p.add_argument("--build-dir", required=True)
        p.add_argument("--out", required=True)
        p.add_argument("--version", required=True)
        p.add_argument("--skip", default="")
    args = parser.parse_args()
    handler = globals()["cmd_" + args.command.replace("-", "_")]
    try:
        return handler(args) or 0
    except Failure as failure:
        print("FAILED: %s" % failure, flush=True)
        return 1


if __name__ == "__main__":
    sys.exit(main())
