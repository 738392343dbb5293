#!/usr/bin/env python3
"""Fails when a C/C++ file includes a header of a room that HACKING.md's table
of rooms does not allow it: the table is the rule, read from there, so that it
is written once. Rooms whose column names no rooms (tests/, bench/: "the rooms
they test") are not checked; headers the build generates, and system headers,
are not rooms.

Usage: rooms.py SOURCE_DIR
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
ROOM = re.compile(r"`([^`]+/)`")
# Where an include's name is looked for, as the targets' include folders have it.
SEARCH = ("", "platform/", "platform/include/")


def rooms_table(hacking):
    """{room: set of rooms it may include, or None for unchecked}."""
    text = hacking.read_text()
    section = text[text.index("## The rooms"):]
    section = section[:section.index("\n## ", 1)]
    table = {}
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3 or not cells[0].startswith("`"):
            continue
        names = ROOM.findall(cells[0])
        first = names[0]
        parent = first.rstrip("/").rsplit("/", 1)[0] + "/" if "/" in first.rstrip("/") else ""
        rooms = [first] + [n if n.count("/") > 1 or n == first else parent + n for n in names[1:]]
        allowed = None if "the rooms they" in cells[2] else set(ROOM.findall(cells[2]))
        for room in rooms:
            table[room] = allowed
    return table


def room_of(path, rooms):
    """The longest room that holds this path, or None."""
    best = None
    for room in rooms:
        if path.startswith(room) and (best is None or len(room) > len(best)):
            best = room
    return best


def sources(root, table):
    """The C/C++ files of every checked room, as paths from the root."""
    tops = sorted({room.split("/")[0] for room, allowed in table.items() if allowed is not None})
    for top in tops:
        for path in sorted((root / top).rglob("*")):
            if path.suffix in (".c", ".cpp", ".h") and path.is_file():
                yield path.relative_to(root).as_posix()


def faults(root, table):
    for name in sources(root, table):
        own = room_of(name, table)
        if own is None or table[own] is None:
            continue
        folder = str(pathlib.PurePosixPath(name).parent) + "/"
        for number, line in enumerate((root / name).read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            for base in (folder,) + SEARCH:
                candidate = base + included if base != "./" else included
                if (root / candidate).is_file():
                    break
            else:
                continue  # generated at build time, or not ours
            target = room_of(candidate, table)
            if target is None or target == own or target in table[own]:
                continue
            yield f"{name}:{number}: includes {included}, of {target}, which {own} may not"


def main():
    root = pathlib.Path(sys.argv[1])
    table = rooms_table(root / "HACKING.md")
    found = list(faults(root, table))
    for fault in found:
        print(fault)
    if found:
        print("the rooms' includes are in HACKING.md's table of rooms")
        return 1
    print(f"ok  every include of {len(table)} rooms is one HACKING.md allows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
