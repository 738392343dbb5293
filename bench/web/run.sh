#!/usr/bin/env bash
# Builds the web preset and measures the page in headless chromium: the
# renderer's CPU at the idle title and retry prompt (beside the page of an
# earlier commit, BENCH_BEFORE, built in a scratch worktree that is removed
# afterwards), frame period, key -> canvas, navigation -> title and the
# module's sizes, each beside its goal. BENCH_TRIALS sets the trial counts
# (20); BENCH_BEFORE=none leaves the earlier page out.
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
before=()
if [[ $before_commit != none ]]; then
  scratch=$(mktemp -d)
  trap 'git worktree remove --force "$scratch"; rm -rf "$scratch"' EXIT
  git worktree add --detach --quiet "$scratch" "$before_commit"
  (cd "$scratch" && cmake --preset web >/dev/null && cmake --build --preset web --target upswing_site >/dev/null)
  before=(--before "$scratch/build-web/web")
fi
node bench/web/bench.mjs --site build-web/web --font build-web/tests/web/web_font_dump.js \
  --trials "${BENCH_TRIALS:-20}" "${before[@]}"
