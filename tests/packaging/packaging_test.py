#!/usr/bin/env python3
"""Checks of what we ship: the desktop entry, the metainfo, the manual page,
the hardened binary, the installed tree, the .deb and the tarball CPack makes,
lintian's verdict on the .deb, and the .deb installed and started on the
shared harness's desktop (Xvfb and openbox).

One subcommand per CTest test. Exit status 0 passes, 77 skips (the reason is
printed), anything else fails. The Debian tools used here come from
scripts/packages/package.txt and test.txt (scripts/setup.sh installs them).
"""
import argparse
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

# The build's app id (the top CMakeLists.txt), handed over by CTest.
APP_ID = os.environ.get("UPSWING_APP_ID", "")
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
# The tarball's own files beside the installed tree.
TARBALL_FILES = ["bin/upswing", "README.txt", "LICENSE"]
# glibc's own, which the README.txt states as one floor.
GLIBC_LIBRARIES = {"libc.so.6", "libm.so.6", "ld-linux-x86-64.so.2", "libdl.so.2",
                   "libpthread.so.0", "librt.so.1"}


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
    result = run(["appstreamcli", "validate", "--pedantic", "--no-net", "--explain", args.file],
                 check=False)
    # The one note left is about the id's capitals, the id we chose.
    tags = [line.split()[2] for line in result.stdout.splitlines()
            if line[:3] in ("E: ", "W: ", "I: ", "P: ")]
    expect(result.returncode == 0 and tags == ["cid-contains-uppercase-letter"],
           "appstreamcli reports %s" % tags)
    with open(args.file, encoding="utf-8") as f:
        metainfo = f.read()
    summary = metainfo.split("<summary>")[1].split("</summary>")[0]
    # Software centres cut longer summaries.
    expect(len(summary) <= 35, "the summary has %d characters, over 35" % len(summary))
    controls = [c.split("</control>")[0] for c in metainfo.split("<control>")[1:]]
    # One button on any device: the keyboard, the mouse, game controllers.
    expect(controls == ["keyboard", "pointing", "gamepad"], "the metainfo supports %s" % controls)


SYSTEMS = ("Linux", "Windows")


def behaviours(source):
    """NOT-BUGS.md's deliberate behaviours by system ("Everywhere", "Linux",
    "Windows"), each one plain sentence as a player's text must carry it."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    found = {}
    for section in text.split("\n## ")[1:]:
        name, body = section.split("\n", 1)
        items = [" ".join(item.split("\n\n")[0].split()) for item in ("\n" + body).split("\n- ")[1:]]
        found[name.replace("On ", "", 1)] = [
            re.sub(r"\[([^]]*)\]\([^)]*\)", r"\1", i.replace("`", "").replace("**", ""))
            for i in items]
    expect(all(found.get(name) for name in ("Everywhere",) + SYSTEMS),
           "%s lists nothing under one of Everywhere, On Linux, On Windows" % source)
    return found


def check_behaviours(text, items, system, where):
    """Every item for the system is in the text, no other system's item."""
    flat = " ".join(text.split())
    for item in items["Everywhere"] + items[system]:
        expect(item in flat, "%s does not say: %s" % (where, item))
    for other in SYSTEMS:
        for item in items[other] if other != system else []:
            expect(item not in flat, "%s, for %s, says what holds on %s only: %s"
                   % (where, system, other, item))


def without_display():
    """The environment of a program run with no display to open its window on."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(SDL_VIDEODRIVER="x11", ASAN_OPTIONS="detect_leaks=0")
    return env


def cmd_manual(args):
    need("man")
    need("groff")
    # Lintian runs the same check on the packaged page.
    result = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", args.page],
                 env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
    expect("warning" not in result.stdout.lower(), "groff warns about the manual page")
    # The page as plain text on one long line per paragraph, to be searched.
    text = subprocess.run(["groff", "-man", "-Tascii", "-rLL=5000n", "-P-c", "-P-b", "-P-u",
                           args.page], stdout=subprocess.PIPE, check=True, text=True).stdout
    text = " ".join(text.split())
    check_behaviours(text, behaviours(args.behaviours), "Linux", "the manual page")
    # The page quotes the report the program really writes when it cannot
    # open its screen, and its version; the program decides both, so ask it.
    version = subprocess.run([args.binary, "--version"], stdout=subprocess.PIPE, text=True,
                             timeout=30).stdout.strip()
    expect("--version Print the version (%s)" % version in text,
           "the manual page does not quote the version: " + version)
    expect("--help Print a short usage" in text, "the manual page does not document --help")
    env = without_display()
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


def cmd_player_texts(args):
    """The README.txt of the tarball and of the zip: plain text any editor
    shows as meant, each with its own system's deliberate behaviours."""
    items = behaviours(args.behaviours)
    for system, path in (("Linux", args.linux), ("Windows", args.windows)):
        with open(path, "rb") as f:
            data = f.read()
        # Notepad wants CRLF; a Linux pager shows a CR as ^M.
        crlf = data.count(b"\r\n")
        expect(crlf == data.count(b"\n") if system == "Windows" else b"\r" not in data,
               "%s does not have %s line ends throughout" % (path, system))
        expect(data.isascii(), "%s has bytes beyond ASCII, which not every editor shows" % path)
        text = data.decode().replace("\r\n", "\n")
        lines = text.split("\n")
        expect(re.fullmatch(r"=+", lines[1]) is not None, "%s has no underlined title" % path)
        for above, line in zip(lines, lines[1:]):
            if re.fullmatch(r"(=+|-+)", line) and len(line) > 2:
                expect(len(line) == len(above),
                       "%s underlines %r with %d marks" % (path, above, len(line)))
        for mark in ("`", "](", "**", "\n#"):
            expect(mark not in text, "%s has markdown left in it: %r" % (path, mark))
        long = [line for line in lines if len(line) > 79]
        expect(not long, "%s has lines over 79 columns: %s" % (path, long))
        check_behaviours(text, items, system, path)
    with open(args.windows, encoding="ascii") as f:
        windows = f.read().lower()
    for word in ("symlink", "ulimit", "window manager", "bin/upswing"):
        expect(word not in windows, "the Windows README.txt speaks of %r" % word)


def cmd_command_line(args):
    """--help and --version answer without a window; anything else is left
    to the game, which ignores it and tries to open its screen."""
    # No display: a program that tries to open a window ends with status 1.
    env = without_display()
    cases = [  # arguments, exit status, what standard output starts with
        (["--help"], 0, "Usage: upswing [--help | --version]\n"),
        (["--version"], 0, "upswing %s\n" % args.version),
        (["--version", "--help"], 0, "upswing %s\n" % args.version),
        (["-h"], 1, ""),
        (["--fullscreen"], 1, ""),
        (["play", "--help"], 1, ""),
    ]
    for argv, status, output in cases:
        result = subprocess.run([args.binary] + argv, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, timeout=30, text=True)
        print("upswing %s: status %d, %d bytes out" % (" ".join(argv), result.returncode,
                                                      len(result.stdout)))
        expect(result.returncode == status, "upswing %s exited with %d, not %d"
               % (" ".join(argv), result.returncode, status))
        expect(result.stdout.startswith(output), "upswing %s printed %r" % (" ".join(argv),
                                                                             result.stdout))
        if status == 0:
            expect(result.stderr == "", "upswing %s wrote to stderr: %r" % (" ".join(argv),
                                                                            result.stderr))
        else:
            expect("Aborting due to runtime error" in result.stderr,
                   "upswing %s did not go on to open the screen" % " ".join(argv))
    # An answer that cannot be written is a failure, not a silent success.
    with open("/dev/full", "w") as full:
        status = subprocess.run([args.binary, "--version"], stdout=full, env=env,
                                timeout=30).returncode
    expect(status == 1, "upswing --version into a full disk exited with %d, not 1" % status)


# The Linux program's own sources; sdl/ is the Windows program's backend and
# web/ the browser's, neither of which this list is about.
LINUX_SOURCES = ["app", "game", "platform/core", "platform/desktop", "platform/posix",
                 "platform/linux"]


def environment_entries(path):
    """The list's entries: (names, readers, what they do)."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                names, readers, what = (field.strip() for field in line.split("|"))
                entries.append((names.split(", "), readers.split(", "), what))
    return entries


def environment_markdown(entries):
    """The README's list, as written from the entries."""
    return "".join("- %s (%s): %s.\n" % (", ".join("`%s`" % n for n in names), ", ".join(readers),
                                         what) for names, readers, what in entries)


def read_in_sources(root):
    """The variables the Linux program's sources read: getenv("NAME"), and
    getenv(name) in a loop over a list of names, for (... name : {"A", "B"})."""
    found = {}
    unknown = []
    for folder in LINUX_SOURCES:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding="utf-8") as f:
                    text = f.read()
                where = os.path.relpath(path, root)
                for argument in re.findall(r"\b(?:secure_)?getenv\(\s*([^)]*?)\s*\)", text):
                    names = re.findall(r'^"(\w+)"$', argument)
                    if not names:
                        loop = re.search(r"for \([^:;]*\b%s : \{([^}]*)\}" % re.escape(argument), text)
                        names = re.findall(r'"(\w+)"', loop.group(1)) if loop else []
                    if not names:
                        unknown.append("getenv(%s) in %s" % (argument, where))
                    for variable in names:
                        found.setdefault(variable, where)
    expect(not unknown, "cannot tell which variable is read: %s" % unknown)
    return found


def linked_libraries(binary):
    """soname -> file of every library the binary loads at start (ldd)."""
    out = run(["ldd", binary]).stdout
    return dict(re.findall(r"^\s*(\S+) => (\S+)", out, re.M))


def cmd_environment(args):
    """The one list of environment variables holds to what reads them: the
    program's own getenv() calls, the named libraries' (each one linked,
    with the name in it), and --help, the manual page and the README say it."""
    entries = environment_entries(args.list)
    listed = {n: readers for names, readers, _ in entries for n in names}
    own = {n for n, readers in listed.items() if "upswing" in readers}
    found = read_in_sources(args.sources)
    expect(set(found) == own, "the sources read %s; the list says upswing reads %s"
           % (sorted(found.items()), sorted(own)))
    libraries = linked_libraries(args.binary)
    for variable, readers in sorted(listed.items()):
        for reader in readers:
            if reader == "upswing":
                continue
            files = [path for soname, path in libraries.items() if soname.startswith(reader + ".so")]
            expect(files, "%s is said to be read by %s, which upswing does not load"
                   % (variable, reader))
            with open(files[0], "rb") as f:
                expect(b"\0" + variable.encode() + b"\0" in f.read(),
                       "%s (%s) has no %s in it" % (reader, files[0], variable))
    help_text = subprocess.run([args.binary, "--help"], stdout=subprocess.PIPE, text=True,
                               timeout=30).stdout
    page = subprocess.run(["groff", "-man", "-Tascii", "-rLL=5000n", "-P-c", "-P-b", "-P-u",
                           args.page], stdout=subprocess.PIPE, check=True, text=True).stdout
    page = page[page.index("ENVIRONMENT"):page.index("FILES")]
    for variable in listed:
        expect(variable in help_text, "upswing --help does not name " + variable)
        expect(variable in page, "the manual page's ENVIRONMENT does not name " + variable)
    with open(args.readme, encoding="utf-8") as f:
        readme = f.read()
    wanted = environment_markdown(entries)
    expect(wanted in readme, "the README does not list the environment as %s does; it should "
           "read:\n%s" % (args.list, wanted))


def cmd_hardening(args):
    if args.skip:
        print("skipped: " + args.skip)
        return SKIP
    need("hardening-check")
    # Control-flow protection is not asked for: Debian 12's C start files
    # carry no IBT/SHSTK note, so no program linked here can show one.
    run(["hardening-check", "--nocfprotection", args.binary])


# --- the installed tree ---------------------------------------------------


def check_tree(prefix, binary):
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
        check_tree(prefix, "bin/upswing")
        keys = desktop_keys(os.path.join(prefix, "share/applications", APP_ID + ".desktop"))
        expect(keys.get("Exec") == "upswing", "the installed entry runs %r" % keys.get("Exec"))


# --- the packages ---------------------------------------------------------


def package_paths(out, version):
    deb = os.path.join(out, "upswing_%s_%s.deb" % (version, deb_architecture()))
    tgz = os.path.join(out, "upswing-%s-Linux.tar.gz" % version)
    return deb, tgz


def deb_architecture():
    return run(["dpkg", "--print-architecture"]).stdout.strip()


def cpack(args, out):
    """Makes both packages as a packager would, SOURCE_DATE_EPOCH unset."""
    shutil.rmtree(out, ignore_errors=True)
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    run(["cpack", "-G", "DEB;TGZ", "-B", out, "--config",
         os.path.join(args.build_dir, "CPackConfig.cmake")], cwd=args.build_dir, env=env)
    paths = package_paths(out, args.version)
    for path in paths:
        expect(os.path.isfile(path), "cpack made no " + path)
    return paths


def same_bytes(a, b):
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def cmd_cpack(args):
    if args.skip:
        print("skipped: " + args.skip)
        return SKIP
    need("dpkg-shlibdeps")
    need("file")
    first = cpack(args, args.out)
    # Packed again a while later from files that look freshly built, the
    # packages must not change: nothing of the time they were made in them.
    time.sleep(1.1)
    for path in [os.path.join(args.build_dir, "app", "upswing")] + [
            os.path.join(args.build_dir, "packaging", n) for n in ("upswing.6.gz", "changelog.gz")]:
        os.utime(path)
    with tempfile.TemporaryDirectory(prefix="upswing-again-") as again:
        second = cpack(args, again)
        for a, b in zip(first, second):
            expect(same_bytes(a, b), "two packings of one build differ: " + os.path.basename(a))
    print("packed twice, byte for byte the same")


def cmd_deb_contents(args):
    deb, tgz = package_paths(args.out, args.version)
    need("dpkg-deb")
    depends = run(["dpkg-deb", "--field", deb, "Depends"]).stdout
    # dpkg-shlibdeps computes this from the binary's own needs: the C++
    # runtime too, unless it is linked in.
    expect("libxcb1" in depends, "the .deb does not depend on libxcb1")
    expect("libsdl2" not in depends, "the .deb depends on SDL2, which its program never loads")
    shared_runtime = "libstdc++6" in depends
    expect(shared_runtime != args.static_runtime,
           "Depends %s libstdc++6 with the C++ runtime %s" % (
               "names" if shared_runtime else "lacks",
               "linked in" if args.static_runtime else "shared"))
    with tempfile.TemporaryDirectory(prefix="upswing-deb-") as root:
        run(["dpkg-deb", "-x", deb, root])
        expect_same_files(listed_files(root),
                          ["usr/" + f for f in INSTALLED_FILES] + ["usr/games/upswing"], deb)
        usr = os.path.join(root, "usr")
        check_tree(usr, "games/upswing")
        entry = os.path.join(usr, "share/applications", APP_ID + ".desktop")
        run(["desktop-file-validate", entry])
        expect(desktop_keys(entry).get("Exec") == "/usr/games/upswing",
               "the packaged entry does not run /usr/games/upswing")
        elf = run(["file", "-b", os.path.join(usr, "games/upswing")]).stdout
        expect("not stripped" not in elf, "the packaged binary is not stripped")
    with tempfile.TemporaryDirectory(prefix="upswing-tgz-") as root:
        run(["tar", "-xzf", tgz, "-C", root])
        top = os.path.join(root, "upswing-%s-Linux" % args.version)
        expect_same_files(listed_files(top), INSTALLED_FILES + TARBALL_FILES, tgz)
        with open(os.path.join(top, "LICENSE"), encoding="utf-8") as f:
            expect("MIT License" in f.read(), "the tarball's LICENSE is not the MIT licence")
        check_needs_stated(os.path.join(top, "README.txt"), os.path.join(top, "bin/upswing"))


def check_needs_stated(readme, binary):
    """The README.txt beside the binary names the glibc the binary needs, the
    newest symbol version it asks for, and every library beyond glibc's own
    that it links, and no other."""
    with open(readme, encoding="utf-8") as f:
        text = " ".join(f.read().split())
    symbols = run(["objdump", "-T", binary]).stdout
    versions = {tuple(int(n) for n in v.split(".")) for v in re.findall(r"GLIBC_([0-9.]+)\)", symbols)}
    floor = ".".join(str(n) for n in max(versions))
    expect("glibc %s or newer" % floor in text,
           "README.txt does not say that the binary needs glibc %s or newer" % floor)
    dynamic = run(["readelf", "-d", binary]).stdout
    needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[(\S+)\]", dynamic)) - GLIBC_LIBRARIES
    stated = set(re.findall(r"\blib[\w.+-]*\.so\.[0-9]+", text))
    expect(stated == needed, "README.txt names the libraries %s; the binary needs %s"
           % (sorted(stated) or "none", sorted(needed) or "none beyond glibc"))
    # Its Debian line installs the packages that have those libraries here.
    with open(readme, encoding="utf-8") as f:
        command = re.search(r"sudo apt-get install ((?:.*\\\n)*.*)", f.read())
    expect(command is not None, "README.txt has no apt-get install line")
    packages = set(command.group(1).replace("\\\n", " ").split())
    owners = set()
    for path in linked_libraries(binary).values():
        if os.path.basename(path) in needed:
            owner = run(["dpkg", "-S", os.path.realpath(path)]).stdout
            owners.add(owner.split(":")[0])
    expect(packages == owners, "README.txt's apt-get line installs %s; the libraries are in %s"
           % (sorted(packages), sorted(owners)))


# What lintian must say of a package with no maintainer's address: the
# project has none, and inventing one would be worse.
WITHOUT_ADDRESS = {"malformed-contact", "syntax-error-in-debian-changelog"}


def cmd_lintian(args):
    need("lintian")
    deb, _ = package_paths(args.out, args.version)
    # lintian leaves a folder of its own (mldbm-elf-*) in TMPDIR: one of ours.
    with tempfile.TemporaryDirectory(prefix="upswing-lintian-") as tmp:
        result = run(["lintian", "--fail-on", "none", "--display-info", "--pedantic", deb],
                     env=dict(os.environ, TMPDIR=tmp))
    tags = {line.split()[2] for line in result.stdout.splitlines()
            if line[:3] in ("E: ", "W: ", "I: ", "P: ", "X: ")}
    allowed = set() if args.maintainer else WITHOUT_ADDRESS
    # Warnings and notes fail too: none are left, and a new one should be
    # looked at.
    expect(tags <= allowed, "lintian reports %s" % sorted(tags - allowed))


# --- the package installed --------------------------------------------------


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


def package_status(name):
    """dpkg's word for a package on this machine: installed, not-installed..."""
    result = run(["dpkg-query", "-W", "-f=${db:Status-Status}", name], check=False)
    return result.stdout.strip() or "not-installed"


def check_dependencies(deb, binary):
    """Every package the .deb depends on is here, and the binary, run from
    wherever it was unpacked, finds every library it links."""
    depends = run(["dpkg-deb", "--field", deb, "Depends"]).stdout
    for clause in depends.split(","):
        names = [alt.split("(")[0].strip() for alt in clause.split("|")]
        expect(any(package_status(n) == "installed" for n in names),
               "the .deb depends on %s, which is not installed here" % clause.strip())
    ldd = run(["ldd", binary]).stdout
    expect("not found" not in ldd, "the packaged binary misses a library")


def cmd_deb_install(args):
    # The package is unpacked into a throwaway tree, never installed: a test
    # run leaves the machine's package set as it was.
    before = package_status("upswing")
    for tool in ("Xvfb", "openbox"):
        need(tool)
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
    import harness

    deb, _ = package_paths(args.out, args.version)
    tree = tempfile.mkdtemp(prefix="upswing-root-")
    try:
        run(["dpkg-deb", "-x", deb, tree])
        binary = os.path.join(tree, "usr/games/upswing")
        check_dependencies(deb, binary)
        with harness.Desktop(wm=True, prefix="upswing-deb-install-") as desktop:
            x = desktop.x
            print("& " + binary, flush=True)
            game = desktop.spawn("upswing", [binary])
            window = desktop.wait_window(20, game, viewable=False, wm_class=APP_ID)
            wm_class, name = x.property(window, "WM_CLASS"), x.property(window, "WM_NAME")
            print("WM_CLASS %r, WM_NAME %r" % (wm_class, name))
            expect(wm_class == ("STRING", 8, ("%s\0%s\0" % (APP_ID, APP_ID)).encode()),
                   "wrong WM_CLASS")
            expect(name == ("STRING", 8, b"upswing"), 'the caption is not "upswing"')
            harness.wait_until(lambda: title_shown(desktop, window), 20, 0.1, "the title screen")
            print("the packaged upswing shows its title screen")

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
        shutil.rmtree(tree, ignore_errors=True)
    after = package_status("upswing")
    expect(after == before, "the package upswing was %s before the test, %s after" % (before, after))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("desktop")
    p.add_argument("file")
    p = sub.add_parser("metainfo")
    p.add_argument("file")
    p = sub.add_parser("manual")
    p.add_argument("--page", required=True)
    p.add_argument("--behaviours", required=True)
    p.add_argument("--binary", required=True)
    p = sub.add_parser("player-texts")
    p.add_argument("--behaviours", required=True)
    p.add_argument("--linux", required=True)
    p.add_argument("--windows", required=True)
    p = sub.add_parser("command-line")
    p.add_argument("--binary", required=True)
    p.add_argument("--version", required=True)
    p = sub.add_parser("environment")
    for option in ("--list", "--sources", "--binary", "--page", "--readme"):
        p.add_argument(option, required=True)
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
        p.add_argument("--maintainer", default="")
        p.add_argument("--static-runtime", type=int, default=1)
    args = parser.parse_args()
    if not APP_ID:
        print("UPSWING_APP_ID is not set (CTest sets it from the build)")
        return 2
    handler = globals()["cmd_" + args.command.replace("-", "_")]
    try:
        return handler(args) or 0
    except Failure as failure:
        print("FAILED: %s" % failure, flush=True)
        return 1


if __name__ == "__main__":
    sys.exit(main())
