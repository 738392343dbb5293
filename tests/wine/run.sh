#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: makes a private Wine prefix in a
# temporary folder, runs ctest in BUILD_DIR with the remaining arguments, then
# stops that prefix's wineserver and removes the prefix again.
# Usage: tests/wine/run.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build=$1
shift

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/prefix.sh
source "$here/prefix.sh"

tmp=$(mktemp -d)
cleanup() {
  wine_prefix_stop
  rm -rf "$tmp"
}
trap cleanup EXIT

# The programs of the tests without a window run in this prefix; those with
# one each run in a copy of it on their own X server (wine_case.py).
wine_prefix_start "$tmp"
ctest --test-dir "$build" "$@"
