#!/usr/bin/env bash
# Installs what is missing, builds a preset (release unless named) and runs
# every test of it, the real-window ones included (they start their own X).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
# The Windows build has its own dependencies and runs its tests under Wine.
[[ $preset == windows ]] && exec scripts/windows.sh test
scripts/setup.sh play test
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset"
