#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: makes a private Wine prefix in a
# temporary folder, runs ctest in BUILD_DIR with the remaining arguments, then
# stops that prefix's wineserver and removes the prefix again.
# Usage: tests/wine/run.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build=$1
shift

tmp=$(mktemp -d)
export WINEPREFIX=$tmp/prefix WINEARCH=win64 WINEDEBUG=-all
# No offers to download Mono or Gecko: nothing here needs .NET or a browser.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# One wineserver for the whole run (each test's own Wine would start and stop
# one, and its helper processes with it), kept until cleanup() ends it. The
# programs of the tests without a window run in this prefix; those with one
# each run in a copy of it on their own X server (wine_case.py).
mkdir "$WINEPREFIX"
wineserver -p
# Without a display wineboot would try to show its progress window and fail.
env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >/dev/null 2>&1
ctest --test-dir "$build" "$@"
