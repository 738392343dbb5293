#!/usr/bin/env python3
"""The README's install figures are those of docs/fresh-root.txt, which
tools/fresh_root.sh measures on fresh Debian roots: no figure there is typed
by hand. Prints the rows the README should have when it has others.

  fresh_root.py README.md docs/fresh-root.txt
"""
import re
import sys


def main():
    readme_path, figures_path = sys.argv[1:3]
    with open(figures_path, encoding="utf-8") as f:
        figures = dict(line.rstrip("\n").split(": ", 1) for line in f
                       if line.strip() and not line.startswith("#"))
    with open(readme_path, encoding="utf-8") as f:
        readme = f.read()

    def amount(key):
        m = re.match(r"(\d+) packages, (\S+ \S+) to download, (\S+ \S+) on disk", figures[key])
        return "%s packages (%s to download, %s on disk)" % m.groups()

    def first_run(key):
        return re.match(r"[\d.]+ s", figures[key + " first run"]).group(0)

    wanted = ["`sudo apt-get install git`: %s" % amount("git")]
    wanted += ["| `scripts/%s.sh` | %s | %s |" % (key, amount(key), first_run(key))
               for key in ("play", "web", "windows")]
    wanted.append("starts the game again in %s" % figures["play again"])
    wanted.append("The tests add %s" % amount("windows-test, on top of windows"))
    missing = [w for w in wanted if w not in readme]
    if missing:
        print("FAILED: %s does not quote %s; it should have:\n%s"
              % (readme_path, figures_path, "\n".join(missing)))
        return 1
    print("the README quotes every figure of %s" % figures_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
