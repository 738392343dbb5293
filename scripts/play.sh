#!/usr/bin/env bash
# Installs the few packages playing needs, builds the game alone (no tests,
# no benchmarks: the play preset) and starts it; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play
cmake --preset play >/dev/null
cmake --build --preset play --target upswing
exec build-play/app/upswing "$@"
