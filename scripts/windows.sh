#!/usr/bin/env bash
# The Windows build: installs what is missing, builds SDL2 (and for the tests
# GoogleTest) for Windows once (cached outside the clone, see scripts/windows/), cross-builds
# UPSWING with mingw-w64 and makes upswing-<version>-windows-x64.zip in
# build-windows/. `scripts/windows.sh test` then runs its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-zip}
[[ $what == zip || $what == test ]] || { echo "usage: scripts/windows.sh [zip|test]" >&2; exit 2; }

# The zip needs the cross compiler and SDL2 alone; the tests add GoogleTest
# for Windows, Wine and the desktop harness.
if [[ $what == test ]]; then
  scripts/setup.sh windows windows-test
else
  scripts/setup.sh windows
fi
sdl2=$(scripts/windows/sdl2.sh)
deps=$sdl2 tests=OFF
if [[ $what == test ]]; then
  deps="$sdl2;$(scripts/windows/gtest.sh)" tests=ON
fi
export UPSWING_WINDOWS_DEPS=$deps
# Named outright too: a build folder configured before keeps the SDL2 it
# found first, even once the cache holds a newer build of it.
cmake --preset windows -DSDL2_DIR="$sdl2/lib/cmake/SDL2" -DUPSWING_TESTS=$tests >/dev/null
cmake --build --preset windows
(cd build-windows && cpack -G ZIP >/dev/null)
ls -l build-windows/upswing-*-windows-x64.zip

if [[ $what == test ]]; then
  # Up to two more runs for a case that fails: on a busy machine Wine and
  # openbox now and then settle a full screen window back at 640 x 480 (Wine's
  # own race, see tests/wine/CMakeLists.txt), about one run in four on two
  # loaded cores. A fault of ours fails every run.
  tests/wine/run.sh build-windows --output-on-failure -j2 --timeout 300 --repeat until-pass:3
fi
