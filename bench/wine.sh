#!/usr/bin/env bash
# Measures upswing.exe under Wine with the project's X probe (bench/x11's
# upswing_xmeasure, the same session as bench/run.sh: title time, idle CPU,
# key -> picture latency, frame periods, memory), for comparison with the
# Linux build: Wine is not Windows, so these are figures, not goals.
#
#   bench/wine.sh [BUILD_DIR [WINDOWS_BUILD_DIR]]
#
# BUILD_DIR (default build/, configured as the release preset if missing)
# gives the probe; WINDOWS_BUILD_DIR (default build-windows/, made by
# scripts/windows.sh) the game. BENCH_TRIALS (30) and BENCH_IDLE_SECONDS
# (10) as for bench/run.sh. Runs in a private Wine prefix and a private Xvfb.
# Then the typed-key flood (bench/wine/flood.py): 3000 keys, then Alt+Enter,
# and how long until full screen, the Linux build beside the Windows one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
windows=${2:-$root/build-windows}
trials=${BENCH_TRIALS:-30}
idle=${BENCH_IDLE_SECONDS:-10}

[[ -d $build ]] || (cd "$root" && cmake --preset release >/dev/null)
cmake --build "$build" --target upswing_xmeasure >/dev/null
probe=$build/bench/x11/upswing_xmeasure
game=$windows/app/upswing.exe
[[ -f $game ]] || { echo "no $game: run scripts/windows.sh first" >&2; exit 1; }

# shellcheck source=tests/wine/prefix.sh
source "$root/tests/wine/prefix.sh"

tmp=$(mktemp -d)
coproc xserver { PYTHONPATH=$root/tools exec python3 -m harness --screen 1280x1024; }
read -r display xvfb_pid <&"${xserver[0]}" || true
cleanup() {
  wine_prefix_stop
  kill "$xserver_PID" 2>/dev/null || true
  wait "$xserver_PID" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
[[ -n ${xvfb_pid:-} ]] || { echo "the harness did not start an X server" >&2; exit 1; }
# The prefix is made and Wine's helpers started before anything is timed.
wine_prefix_start "$tmp" "$display"

echo "upswing.exe under $(wine --version), Xvfb $display 1280x1024x24, $(nproc) cores" >&2
cd "$(dirname "$game")"
"$probe" session -d "$display" --trials "$trials" --idle-seconds "$idle" --xserver-pid "$xvfb_pid" \
  --log "$tmp/probe.log" -- wine ./upswing.exe | sed 's/ samples_ms=[^ ]*//'
python=${UPSWING_DESKTOP_PYTHON:-/usr/bin/python3}  # with python3-xlib
"$python" "$root/bench/wine/flood.py" --display "$display" --name upswing -- "$build/app/upswing"
"$python" "$root/bench/wine/flood.py" --display "$display" --name upswing -- wine ./upswing.exe
