#!/usr/bin/env bash
# Builds the web preset and measures the page in headless chromium: the
# renderer's CPU at the idle title and retry prompt (beside the page of an
# earlier commit, BENCH_BEFORE, built in a scratch worktree that is removed
# afterwards), frame period, key -> canvas, navigation -> title and the
# module's sizes, each beside its goal. BENCH_TRIALS sets the trial counts
# (20); BENCH_BEFORE=none leaves the earlier page out. On a slow link it
# measures the first and the return visit, beside the page of
# BENCH_LOAD_BEFORE (see below).
set -euo pipefail
cd "$(dirname "$0")/../.."
# By default the page just before idle prompts began to sleep (the commit
# that brought IDLE_WAIT_MS into library.js): its every 1 ms key poll woke it.
idle_commit=$(git log --format=%H -S IDLE_WAIT_MS -- platform/web/library.js | tail -n 1)
before_commit=${BENCH_BEFORE:-${idle_commit:+$idle_commit^}}
before_commit=${before_commit:-none}
scripts/setup.sh web web-test
[[ -d tests/web/node_modules/playwright-core ]] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
cmake --preset web >/dev/null
cmake --build --preset web --target upswing_site web_font_dump >/dev/null
# The slow link's visits are measured beside the page before each build was
# named and its files checked (the parent of the commit that brought
# stamp_build.cmake); BENCH_LOAD_BEFORE=none leaves that page out.
stamp_commit=$(git log --format=%H --diff-filter=A -- packaging/web/stamp_build.cmake | tail -n 1)
load_before_commit=${BENCH_LOAD_BEFORE:-${stamp_commit:+$stamp_commit^}}
load_before_commit=${load_before_commit:-none}
scratches=()
trap 'for s in "${scratches[@]}"; do git worktree remove --force "$s"; rm -rf "$s"; done' EXIT
# Builds the site of COMMIT in a scratch worktree, removed at the end.
site_at() {
  local scratch
  scratch=$(mktemp -d)
  scratches+=("$scratch")
  git worktree add --detach --quiet "$scratch" "$1"
  (cd "$scratch" && cmake --preset web >/dev/null && cmake --build --preset web --target upswing_site >/dev/null)
  site="$scratch/build-web/web"
}
before=()
if [[ $before_commit != none ]]; then
  site_at "$before_commit"
  before=(--before "$site")
fi
if [[ $load_before_commit != none ]]; then
  site_at "$load_before_commit"
  before+=(--load-before "$site")
fi
node bench/web/bench.mjs --site build-web/web --font build-web/tests/web/web_font_dump.js \
  --trials "${BENCH_TRIALS:-20}" "${before[@]}"
