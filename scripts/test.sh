#!/usr/bin/env bash
# Installs what is missing, builds a preset (release unless named) and runs
# every test of it, the real-window ones included (they start their own X).
# `scripts/test.sh web` builds the WebAssembly page and runs the wasm unit and
# game tests under node and the browser cases in chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
# The Windows build has its own dependencies and runs its tests under Wine.
[[ $preset == windows ]] && exec scripts/windows.sh test
if [[ $preset == web ]]; then
  scripts/setup.sh web web-test
  # playwright-core, exactly as locked; it brings no browser of its own.
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
else
  scripts/setup.sh play package test
fi
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
