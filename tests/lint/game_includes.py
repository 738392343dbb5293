#!/usr/bin/env python3
"""Fails when the game's sources include anything but the platform contract,
their own headers and the C++ standard library: the game must reach the
machine only through platform/screen.h, whatever the compiler happens to find."""
import pathlib
import re
import sys

CONTRACT = {"platform/screen.h"}
STANDARD = set("""
algorithm any array atomic bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
climits clocale cmath codecvt complex condition_variable csetjmp csignal cstdarg cstddef cstdint
cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution filesystem
forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream
iterator limits list locale map memory memory_resource mutex new numeric optional ostream queue
random ratio regex scoped_allocator set shared_mutex sstream stack stdexcept streambuf string
string_view system_error thread tuple type_traits typeindex typeinfo unordered_map
unordered_set utility valarray variant vector
""".split())
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def faults(game_dir):
    own = {p.name for p in game_dir.glob("*.h")}
    for source in sorted(game_dir.iterdir()):
        if source.suffix not in (".cpp", ".h"):
            continue
        for number, line in enumerate(source.read_text().splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, name = match.groups()
            allowed = name in STANDARD if kind == "<" else name in CONTRACT or name in own
            if not allowed:
                yield "%s:%d: includes %s%s" % (source.name, number, kind, name)


def main():
    game_dir = pathlib.Path(sys.argv[1])
    found = list(faults(game_dir))
    for fault in found:
        print(fault)
    if found:
        print("the game may include only platform/screen.h, its own headers and the standard library")
        return 1
    print("ok  %s/ includes only the contract and the standard library" % game_dir.name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
