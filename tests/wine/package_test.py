#!/usr/bin/env python3
"""The Windows zip as a player gets it: made by cpack into a folder of its
own, it holds one folder named after it with upswing.exe, SDL2.dll,
README.txt and LICENSE.txt and nothing else; the texts have Windows line ends, the README the keys and the
deliberate behaviours of NOT-BUGS.md, the LICENSE ours, SDL's and the notice
of every runtime library the linker's map shows in upswing.exe; upswing.exe
is a Windows program with its icon and manifest, hardened (ASLR with 64-bit
entropy, DEP) and needing no DLL beyond SDL2.dll and Windows' own.

  package_test.py --build-dir BUILD --source REPOSITORY --objdump OBJDUMP
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

from pe_resources import resources

WINDOWS_DLLS = {"kernel32.dll", "msvcrt.dll", "advapi32.dll", "winmm.dll", "user32.dll",
                "gdi32.dll", "shell32.dll"}
# PE DllCharacteristics bits
HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT = 0x20, 0x40, 0x100
# Resource types and the id Windows reads a program's manifest from
RT_ICON, RT_VERSION, RT_MANIFEST, PROGRAM_MANIFEST = 3, 16, 24, 1
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"

# Each archive or object from outside the build that the linker may take
# into upswing.exe, and the heading of its notice in LICENSE.txt. An import
# library of a DLL the exe names (Windows' own) needs none; anything else
# unknown fails the test until its notice is added and listed here.
MINGW = "mingw-w64 runtime (start-up code, C library additions)"
WINPTHREADS = "winpthreads (threads, mutexes, clocks)"
GCC = "GCC runtime (libstdc++, libgcc, libssp)"
NOTICES = {
    "crt2.o": MINGW, "libmingw32.a": MINGW, "libmingwex.a": MINGW, "libmoldname.a": MINGW,
    "libmsvcrt.a": MINGW,  # msvcrt.dll's import library, and mingw-w64 code around it
    "libpthread.a": WINPTHREADS, "libwinpthread.a": WINPTHREADS,
    "crtbegin.o": GCC, "crtend.o": GCC, "libgcc.a": GCC, "libgcc_eh.a": GCC,
    "libstdc++.a": GCC, "libssp.a": GCC, "libssp_nonshared.a": GCC,
    "libSDL2.dll.a": "SDL 2 (SDL2.dll)",
}


def fail(message):
    print("FAILED:", message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
    print("ok ", message)


def linked_from_outside(map_path, build_dir):
    """The archives that gave upswing.exe at least one member, and the
    objects it was linked from, that are not of this build: from the
    linker's map."""
    with open(map_path) as f:
        text = f.read()
    members = text.split("Archive member included", 1)[1].split("\nDiscarded input sections")[0]
    pieces = set(re.findall(r"^(\S+\.a)\(", members, re.M))
    pieces |= set(re.findall(r"^LOAD (\S+\.o)$", text, re.M))
    build = os.path.realpath(build_dir)
    return {p for p in pieces
            if os.path.isabs(p) and not os.path.realpath(p).startswith(build + os.sep)}


def check_notices(licence, pieces, dlls):
    """Every library linked into the exe has its notice in LICENSE.txt."""
    check(pieces, "the link map names the libraries in upswing.exe")
    for path in sorted(pieces):
        name = os.path.basename(path)
        heading = NOTICES.get(name)
        if heading is None:
            imported = re.fullmatch(r"lib(\w+)\.a", name)
            if imported and imported.group(1).lower() + ".dll" in dlls:
                continue  # an import library
            fail(f"{name} is linked into upswing.exe and LICENSE.txt has no notice for it")
        if heading not in licence:
            fail(f"{name} is linked into upswing.exe and LICENSE.txt lacks its notice ({heading})")
    print("ok  LICENSE.txt has the notice of every library linked into upswing.exe",
          sorted(os.path.basename(p) for p in pieces))


def check_stripped(objdump, dll):
    """SDL2.dll as built to be the same bytes from any build: no debug
    sections, no folder of the machine it was built on."""
    sections = subprocess.run([objdump, "-h", dll], check=True, capture_output=True,
                              text=True).stdout
    debug = re.findall(r"\s(\.debug_\w+)\s", sections)
    check(not debug, f"SDL2.dll has no debug sections ({debug})")
    with open(dll, "rb") as f:
        paths = sorted(set(re.findall(rb"/(?:tmp|home|root|build)/[\w./-]+", f.read())))
    check(not paths, f"SDL2.dll names no folder of the build machine ({paths[:3]})")


def check_manifest(found):
    """The manifest the loader reads: Windows 10 and 11 named, per-monitor
    DPI awareness declared (the newer setting and the older one), long
    paths allowed."""
    manifest = found.get((RT_MANIFEST, PROGRAM_MANIFEST))
    check(manifest is not None, "upswing.exe carries a manifest where Windows looks for it")
    root = ElementTree.fromstring(manifest)
    settings = {e.tag.split("}")[1]: e.text.strip() for e in root.iter()
                if "WindowsSettings" in e.tag}
    supported = {e.get("Id") for e in root.iter() if e.tag.endswith("}supportedOS")}
    check(WINDOWS_10_AND_11 in supported, f"the manifest names Windows 10 and 11 ({supported})")
    check(settings.get("dpiAwareness", "").startswith("PerMonitorV2") and
          settings.get("dpiAware") == "true/pm", f"per-monitor DPI awareness ({settings})")
    check(settings.get("longPathAware") == "true", "long paths allowed")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--objdump", required=True)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["cpack", "-G", "ZIP", "-B", out], cwd=args.build_dir, check=True,
                       stdout=subprocess.DEVNULL)
        zips = [f for f in os.listdir(out) if f.endswith(".zip")]
        check(len(zips) == 1 and re.fullmatch(r"upswing-\d+\.\d+\.\d+-windows-x64\.zip", zips[0]),
              f"one zip named upswing-<version>-windows-x64.zip ({zips})")
        top = zips[0][:-len(".zip")] + "/"
        with zipfile.ZipFile(os.path.join(out, zips[0])) as z:
            names = sorted(n for n in z.namelist() if not n.endswith("/"))
            files = [top + n for n in ("LICENSE.txt", "README.txt", "SDL2.dll", "upswing.exe")]
            check(names == files, f"upswing.exe, SDL2.dll, README.txt and LICENSE.txt in one "
                  f"folder named after the zip ({names})")
            readme, licence = z.read(top + "README.txt"), z.read(top + "LICENSE.txt")
            exe = os.path.join(out, "upswing.exe")
            with open(exe, "wb") as f:
                f.write(z.read(top + "upswing.exe"))
            dll = os.path.join(out, "SDL2.dll")
            with open(dll, "wb") as f:
                f.write(z.read(top + "SDL2.dll"))

        for name, text in (("README.txt", readme), ("LICENSE.txt", licence)):
            check(b"\n" in text and text.count(b"\r\n") == text.count(b"\n"),
                  f"{name} has Windows line ends throughout")
        readme = readme.decode().replace("\r\n", "\n")
        licence = licence.decode().replace("\r\n", "\n")
        with open(os.path.join(args.source, "NOT-BUGS.md")) as f:
            markdown = f.read()
        # The items that hold on Windows; tests/packaging checks the rest.
        items = [" ".join(item.replace("`", "").split())
                 for name in ("Everywhere", "On Windows")
                 for item in re.search(r"\n## %s\n\n(.*?)(?:\n\n|$)" % name, markdown,
                                       re.S).group(1)[2:].split("\n- ")]
        check(all(item in " ".join(readme.split()) for item in items),
              "README.txt lists the deliberate behaviours of NOT-BUGS.md that hold on Windows")
        check(all(k in readme for k in ("Space (hold, release)", "Esc (held)", "Alt+Enter")),
              "README.txt lists the keys")
        check("MIT License" in licence and "Sam Lantinga" in licence and
              "This notice may not be removed" in licence, "LICENSE.txt holds ours and SDL's")
        lines = [line for line in licence.split("\n") if line.strip()]
        repeated = sorted({a for a, b in zip(lines, lines[1:]) if a == b})
        check(not repeated, f"LICENSE.txt says nothing twice in a row ({repeated})")
        # What an unsigned program downloaded meets first, and where it runs.
        check(top[:-1] in readme, f"README.txt names the folder the zip holds ({top[:-1]})")
        for words in ("Windows protected your PC", "More info", "Run anyway", "Windows 10"):
            check(words in " ".join(readme.split()), f"README.txt says {words!r}")

        headers = subprocess.run([args.objdump, "-p", "-h", exe], check=True, capture_output=True,
                                 text=True).stdout
        check(re.search(r"^Subsystem\s+00000002", headers, re.M) is not None,
              "upswing.exe is a Windows program (no console window opens)")
        flags = int(re.search(r"^DllCharacteristics\s+([0-9a-fA-F]+)", headers, re.M).group(1), 16)
        check(flags & (HIGH_ENTROPY_VA | DYNAMIC_BASE | NX_COMPAT) ==
              HIGH_ENTROPY_VA | DYNAMIC_BASE | NX_COMPAT,
              f"ASLR with 64-bit entropy and DEP (DllCharacteristics {flags:#x})")
        check(re.search(r"\.rsrc\s", headers) is not None, "upswing.exe has resources (its icon)")
        found = resources(exe)
        check_manifest(found)
        icons = [data for (kind, _), data in found.items() if kind == RT_ICON]
        check(any(data.startswith(b"\x89PNG\r\n\x1a\n") for data in icons),
              f"the large icon is a PNG ({[len(data) for data in icons]} bytes)")
        check("Copyright (C) 2026 The UPSWING developers".encode("utf-16-le") in
              found.get((RT_VERSION, 1), b""), "the version details hold a copyright line")
        dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", headers)}
        check("sdl2.dll" in dlls and dlls - {"sdl2.dll"} <= WINDOWS_DLLS,
              f"no DLL beyond SDL2.dll and Windows' own ({sorted(dlls)})")
        check_stripped(args.objdump, dll)
        map_path = os.path.join(args.build_dir, "app", "upswing.map")
        check_notices(licence, linked_from_outside(map_path, args.build_dir), dlls)


if __name__ == "__main__":
    main()
