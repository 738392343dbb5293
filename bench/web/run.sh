#!/usr/bin/env bash
# Builds the web preset and measures the page in headless chromium: frame
# period, key -> canvas, navigation -> title and the module's sizes, each
# beside its goal. BENCH_TRIALS sets the trial counts (20).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh web web-test
[[ -d tests/web/node_modules/playwright-core ]] || (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
cmake --preset web >/dev/null
cmake --build --preset web --target upswing_site web_font_dump >/dev/null
exec node bench/web/bench.mjs --site build-web/web --font build-web/tests/web/web_font_dump.js \
  --trials "${BENCH_TRIALS:-20}"
