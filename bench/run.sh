#!/usr/bin/env bash
# Measures the real game against the naive SDL baseline (and the raw-Xlib
# floor) under a private Xvfb and prints one table, each goal marked met or
# not; where the build has the game on SDL too (upswing-sdl), a second table
# holds the native backend to the floor and to the SDL build.
#
#   bench/run.sh [BUILD_DIR]
#   bench/run.sh --table DIR     print the table again from an earlier run's raw lines
#
# Without BUILD_DIR it configures and builds the release preset (build/).
# It builds only what it runs: the game, the X probes, the naive baseline, the
# floor and the headless ten-stage benchmark when that target exists. Not part
# of the test command; takes about fifteen minutes.
#
# Environment:
#   BENCH_TRIALS=T       key -> picture trials per probe (default 30)
#   BENCH_IDLE_SECONDS=S title idle window (default 10)
#   BENCH_STARTS=R       exec -> title runs (default 10)
#   BENCH_OUT=DIR        where the raw result lines and logs go (default: a new temporary folder)
#   BENCH_CHECK_PROBE=P  also run an independent probe binary P (its "bench" mode, key=value
#                        output) on the game; its lines are printed below the table
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
table_only=""
if [[ ${1:-} == --table ]]; then
  table_only=1
  BENCH_OUT=${2:?"--table needs the folder of an earlier run"}
fi
build=${1:-}
trials=${BENCH_TRIALS:-30}
idle=${BENCH_IDLE_SECONDS:-10}
starts=${BENCH_STARTS:-10}
out=${BENCH_OUT:-$(mktemp -d /tmp/upswing-bench.XXXXXX)}
mkdir -p "$out"

display="(earlier run)"
if [[ -z $table_only ]]; then
# --- build -------------------------------------------------------------------
if [[ -z $build ]]; then
  (cd "$root" && cmake --preset release >/dev/null)
  build=$root/build
fi
build=$(cd "$build" && pwd)
targets=(upswing upswing_xmeasure naive_baseline floor_xlib)
# The headless ten-stage benchmark, whatever its exact name: a target with
# "game" and "bench" in it.
build_targets=$(cmake --build "$build" --target help 2>/dev/null || true)
game_bench_target=$(echo "$build_targets" |
  sed -n 's/^\([A-Za-z0-9_]*game[A-Za-z0-9_]*bench[A-Za-z0-9_]*\):.*/\1/p' | head -n1 || true)
[[ -n $game_bench_target ]] && targets+=("$game_bench_target")
# The same game on the SDL backend, where the build makes it (UPSWING_SDL).
sdl_game=""
if grep -q '^upswing-sdl:' <<<"$build_targets"; then
  targets+=(upswing-sdl)
  sdl_game=$build/app/upswing-sdl
fi
echo "building ${targets[*]}" >&2
cmake --build "$build" -j2 --target "${targets[@]}" >"$out/build.log" 2>&1 || {
  cat "$out/build.log"
  exit 1
}
game=$build/app/upswing
probe=$build/bench/x11/upswing_xmeasure

# --- a private X server ------------------------------------------------------
# The desktop harness (tools/harness) starts it on a free display (Xvfb -displayfd) and prints
# "DISPLAY PID"; it stops the server when its input closes (this script ends).
coproc xserver { PYTHONPATH=$root/tools exec python3 -m harness --screen 1280x1024; }
read -r display xvfb_pid <&"${xserver[0]}" || true
[[ -n ${xvfb_pid:-} ]] || { echo "the harness did not start an X server" >&2; exit 1; }
cleanup() {
  kill "$xserver_PID" 2>/dev/null || true
  wait "$xserver_PID" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# --- measurements --------------------------------------------------------------
measure() {  # NAME BINARY: one program at a time, never two at once
  local name=$1 bin=$2
  echo "measuring $name: exec -> title ($starts runs)" >&2
  "$probe" startup -d "$display" --runs "$starts" --log "$out/$name.log" -- "$bin" >"$out/$name.startup" || true
  echo "measuring $name: idle ${idle}s, 3 x $trials key trials, frames, memory" >&2
  "$probe" session -d "$display" --trials "$trials" --idle-seconds "$idle" --xserver-pid "$xvfb_pid" \
    --log "$out/$name.log" -- "$bin" >"$out/$name.session" || true
}
# Cold: before each start the program's own file and every library it links
# are dropped from the page cache (posix_fadvise DONTNEED drops the pages no
# other process maps), so the start reads them from the disk again, as the
# first start after installing it does. The floor's the same way.
cold() {  # NAME BINARY
  local name=$1 bin=$2 i
  local files
  mapfile -t files < <(echo "$bin"; ldd "$bin" | awk '$3 ~ /^\// { print $3 }')
  echo "measuring $name: exec -> title, cold ($starts runs)" >&2
  : >"$out/$name.cold"
  for ((i = 0; i < starts; i++)); do
    python3 -c 'import os, sys
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)' "${files[@]}"
    "$probe" startup -d "$display" --runs 1 --log "$out/$name.log" -- "$bin" >>"$out/$name.cold" || true
  done
}
measure upswing "$game"
cold upswing "$game"
cold floor "$build/bench/x11/floor_xlib"
[[ -n $sdl_game ]] && measure sdl "$sdl_game"
measure naive "$build/bench/x11/naive_baseline"
measure floor "$build/bench/x11/floor_xlib"

: >"$out/headless.txt"
if [[ -n $game_bench_target ]]; then
  headless_bin=$(find "$build/bench" -type f -executable -name "$game_bench_target" | head -n1)
  if [[ -n $headless_bin ]]; then
    echo "measuring the headless ten-stage game" >&2
    "$headless_bin" >"$out/headless.txt" 2>&1 || true
  fi
fi

if [[ -n ${BENCH_CHECK_PROBE:-} ]]; then
  echo "measuring the game with the independent probe" >&2
  "$BENCH_CHECK_PROBE" bench -d "$display" --seconds "$idle" --trials "$trials" --on release --hold-ms 100 \
    --gap-ms 3200 --region 0,469,640,1 --also-region 0,0,640,480 --also-cpu "$xvfb_pid" -- "$game" 2>&1 |
    sed 's/ samples_ms=.*//' >"$out/check.txt" || true
fi

date -u '+%Y-%m-%d %H:%M UTC' >"$out/date.txt"
fi

# --- the table -----------------------------------------------------------------
# get PROGRAM KIND LINE-PREFIX KEY: KEY= of the first line starting with the
# prefix in PROGRAM's .session or .startup results, "-" when absent.
get() {
  local v
  v=$(grep -m1 "^$3" "$out/$1.$2" 2>/dev/null | tr ' ' '\n' | sed -n "s/^$4=//p" | head -n1)
  echo "${v:--}"
}
# cold_median PROGRAM: the median of its cold starts' exec -> title.
cold_median() {
  local v
  v=$(tr ' ' '\n' <"$out/$1.cold" 2>/dev/null | sed -n 's/^title_median_ms=//p' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR) printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  echo "${v:--}"
}
num() { [[ $1 =~ ^-?[0-9]+(\.[0-9]+)?$ ]]; }
ratio() {
  if num "$1" && num "$2"; then awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "-"; else printf "%.2f", a / b }'; else echo -; fi
}
le() { if num "$1"; then awk -v v="$1" -v l="$2" 'BEGIN { print (v + 0 <= l + 0) ? "met" : "NOT met" }'; else echo -; fi; }
mb() { if num "$1"; then awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; else echo -; fi; }
minus() { if num "$1" && num "$2"; then echo $(($1 - $2)); else echo -; fi; }
both() { if [[ $1 == met && $2 == met ]]; then echo met; elif [[ $1 == - || $2 == - ]]; then echo -; else echo "NOT met"; fi; }
row() {  # FIGURE UPSWING NAIVE FLOOR GOAL VERDICT: the ratio only where both cells are numbers
  printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4" "$5" "$6"
}

echo
echo "UPSWING vs the naive baseline and the raw-Xlib floor: $(cat "$out/date.txt" 2>/dev/null), $(nproc) cores, Xvfb $display 1280x1024x24"
echo "raw result lines and logs: $out"
echo
echo '| figure | upswing | naive | upswing / naive | floor | goal | goal met |'
echo '|---|---|---|---|---|---|---|'

for probe_kind in row window; do
  if [[ $probe_kind == row ]]; then label="one-row probe (ground row)" limit=3.2; else label="whole-window probe" limit=4.5; fi
  u=$(get upswing session "latency probe=$probe_kind" median_ms) n=$(get naive session "latency probe=$probe_kind" median_ms)
  f=$(get floor session "latency probe=$probe_kind" median_ms)
  row "key -> picture, $label, median ms" "$u" "$n" "$f" "<= $limit; <= 0.2 x naive" \
    "$(both "$(le "$u" "$limit")" "$(le "$(ratio "$u" "$n")" 0.2)")"
  for k in p95 max; do
    row "  $k ms" "$(get upswing session "latency probe=$probe_kind" ${k}_ms)" "$(get naive session "latency probe=$probe_kind" ${k}_ms)" \
      "$(get floor session "latency probe=$probe_kind" ${k}_ms)" "" ""
  done
  row "  trials measured / timed out" \
    "$(get upswing session "latency probe=$probe_kind" n) / $(get upswing session "latency probe=$probe_kind" timeouts)" \
    "$(get naive session "latency probe=$probe_kind" n) / $(get naive session "latency probe=$probe_kind" timeouts)" \
    "$(get floor session "latency probe=$probe_kind" n) / $(get floor session "latency probe=$probe_kind" timeouts)" "" ""
done

row "key -> picture, whole window grabbed 0.25 ms apart, median ms" "$(get upswing session "latency probe=paced" median_ms)" \
  "$(get naive session "latency probe=paced" median_ms)" "$(get floor session "latency probe=paced" median_ms)" "" ""
row "  p95 / max ms" "$(get upswing session "latency probe=paced" p95_ms) / $(get upswing session "latency probe=paced" max_ms)" \
  "$(get naive session "latency probe=paced" p95_ms) / $(get naive session "latency probe=paced" max_ms)" \
  "$(get floor session "latency probe=paced" p95_ms) / $(get floor session "latency probe=paced" max_ms)" "" ""

u_main=$(get upswing session "cpu during=idle" main_pct) n_main=$(get naive session "cpu during=idle" main_pct)
u_game=$(get upswing session "cpu during=idle" other_pct)
u_proc=$(get upswing session "cpu during=idle" process_pct) n_proc=$(get naive session "cpu during=idle" process_pct)
row "idle on the title: updater (main) thread, % of a core" "$u_main" "$n_main" "$(get floor session "cpu during=idle" main_pct)" "<= 0.3" "$(le "$u_main" 0.3)"
row "idle on the title: game thread (1 ms polls), %" "$u_game" "-" "-" "" ""
row "idle on the title: whole process, %" "$u_proc" "$n_proc" "$(get floor session "cpu during=idle" process_pct)" "" ""
row "idle: whole process / game thread" "$(ratio "$u_proc" "$u_game")" "-" "-" "<= 1.2" "$(le "$(ratio "$u_proc" "$u_game")" 1.2)"
row "idle: the X server, %" "$(get upswing session "cpu during=idle" xserver_pct)" "$(get naive session "cpu during=idle" xserver_pct)" \
  "$(get floor session "cpu during=idle" xserver_pct)" "" ""
row "during play: whole process, %" "$(get upswing session "cpu during=play" process_pct)" "$(get naive session "cpu during=play" process_pct)" \
  "$(get floor session "cpu during=play" process_pct)" "" ""
row "during play: updater / game thread, %" \
  "$(get upswing session "cpu during=play" main_pct) / $(get upswing session "cpu during=play" other_pct)" "-" "-" "" ""

u_title=$(get upswing startup startup title_median_ms)
row "exec -> title visible, median ms" "$u_title" "$(get naive startup startup title_median_ms)" \
  "$(get floor startup startup title_median_ms)" "<= 50" "$(le "$u_title" 50)"
row "  exec -> window mapped, median ms" "$(get upswing startup startup mapped_median_ms)" \
  "$(get naive startup startup mapped_median_ms)" "$(get floor startup startup mapped_median_ms)" "" ""

u_mean=$(get upswing session frames mean_ms) u_p99=$(get upswing session frames p99_ms)
mean_ok=$(if num "$u_mean"; then awk -v m="$u_mean" 'BEGIN { print (m >= 19.9 && m <= 20.1) ? "met" : "NOT met" }'; else echo -; fi)
row "frame period, mean ms ($(get upswing session frames n) frames)" "$u_mean" "$(get naive session frames mean_ms)" \
  "$(get floor session frames mean_ms)" "20.0 +- 0.5 %" "$mean_ok"
row "frame period, p99 ms" "$u_p99" "$(get naive session frames p99_ms)" "$(get floor session frames p99_ms)" "<= 21" "$(le "$u_p99" 21)"
row "  frame period, median / max ms" "$(get upswing session frames median_ms) / $(get upswing session frames max_ms)" \
  "$(get naive session frames median_ms) / $(get naive session frames max_ms)" \
  "$(get floor session frames median_ms) / $(get floor session frames max_ms)" "" ""

rss() { get "$1" session "rss where=$2" kb; }
u_rt=$(rss upswing title)
# A leak shows as growth from the first retry prompt (the first game has
# touched what play needs) to after ten retries, and on to the end.
growth() { echo "$(minus "$(rss "$1" after10)" "$(rss "$1" first)") / $(minus "$(rss "$1" end)" "$(rss "$1" after10)")"; }
g10=$(minus "$(rss upswing after10)" "$(rss upswing first)") gend=$(minus "$(rss upswing end)" "$(rss upswing after10)")
growth_ok=$(if num "$g10" && num "$gend"; then ((g10 <= 0 && gend <= 0)) && echo met || echo "NOT met"; else echo -; fi)
row "RSS on the title, MB" "$(mb "$u_rt")" "$(mb "$(rss naive title)")" "$(mb "$(rss floor title)")" "<= 12" "$(le "$(mb "$u_rt")" 12)"
row "RSS after ten retries, MB" "$(mb "$(rss upswing after10)")" "$(mb "$(rss naive after10)")" "$(mb "$(rss floor after10)")" "" ""
row "  first game's one-time growth (title -> first retry prompt), kB" "$(minus "$(rss upswing first)" "$u_rt")" \
  "$(minus "$(rss naive first)" "$(rss naive title)")" "$(minus "$(rss floor first)" "$(rss floor title)")" "" ""
row "  growth: first prompt -> ten retries / -> all $(get upswing session "rss where=end" games) games, kB" \
  "$(growth upswing)" "$(growth naive)" "$(growth floor)" "no growth (0 / 0)" "$growth_ok"

headless_ms=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' "$out/headless.txt" 2>/dev/null | head -n1)
headless_ms=${headless_ms:--}
row "ten-stage headless game, wall ms" "$headless_ms" "-" "-" "<= 50" "$(le "$headless_ms" 50)"

# The native backend (upswing) against the same game on SDL and the floor.
if [[ -s $out/sdl.session ]]; then
  echo
  echo '| native backend | upswing | upswing-sdl | floor | goal | goal met |'
  echo '|---|---|---|---|---|---|'
  native() { printf '| %s | %s | %s | %s | %s | %s |\n' "$@"; }
  f_title=$(get floor startup startup title_median_ms) u_title=$(get upswing startup startup title_median_ms)
  native "exec -> title, median ms" "$u_title" "$(get sdl startup startup title_median_ms)" "$f_title" \
    "<= 1.15 x floor ($(ratio "$u_title" "$f_title") x)" "$(le "$(ratio "$u_title" "$f_title")" 1.15)"
  u_cold=$(cold_median upswing) f_cold=$(cold_median floor)
  native "  cold (own files not in the page cache), median ms" "$u_cold" "-" "$f_cold" \
    "measured ($(ratio "$u_cold" "$f_cold") x)" ""
  f_rss=$(rss floor title)
  native "RSS on the title, MB" "$(mb "$u_rt")" "$(mb "$(rss sdl title)")" "$(mb "$f_rss")" \
    "<= 1.25 x floor ($(ratio "$u_rt" "$f_rss") x)" "$(le "$(ratio "$u_rt" "$f_rss")" 1.25)"
  f_key=$(get floor session "latency probe=row" median_ms) u_key=$(get upswing session "latency probe=row" median_ms)
  key_goal=$(if num "$f_key"; then awk -v f="$f_key" 'BEGIN { printf "%.2f", f + 0.5 }'; else echo -; fi)
  native "key -> picture, ground row, median ms" "$u_key" "$(get sdl session "latency probe=row" median_ms)" "$f_key" \
    "<= floor + 0.5" "$(le "$u_key" "$key_goal")"
  s_idle=$(get sdl session "cpu during=idle" process_pct)
  native "idle on the title, whole process, %" "$u_proc" "$s_idle" "$(get floor session "cpu during=idle" process_pct)" \
    "<= upswing-sdl" "$(le "$u_proc" "$s_idle")"
  f_mean=$(get floor session frames mean_ms)
  period_ok=$(if num "$u_mean" && num "$f_mean"; then awk -v u="$u_mean" -v f="$f_mean" 'BEGIN { d = u - f; if (d < 0) d = -d; print (d <= f * 0.005) ? "met" : "NOT met" }'; else echo -; fi)
  native "frame period, mean ms" "$u_mean" "$(get sdl session frames mean_ms)" "$f_mean" "= floor +- 0.5 %" "$period_ok"
fi


if [[ -s $out/headless.txt ]]; then
  echo
  echo "the headless benchmark said:"
  sed 's/^/    /' "$out/headless.txt"
fi
if [[ -s $out/check.txt ]]; then
  echo
  echo "checked with the independent probe (same display, same binary):"
  sed 's/^/    /' "$out/check.txt"
fi
