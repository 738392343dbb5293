#!/usr/bin/env bash
# Builds GoogleTest for 64-bit Windows once, from the sources Debian's
# googletest package installs, into the cache beside SDL2, keyed by its
# version. Prints the install prefix. Only the Wine test run needs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

debver=$(dpkg-query -W -f='${Version}' googletest)
version=${debver%%-*}
# shellcheck source=scripts/windows/cache.sh
source "$here/cache.sh"
use_cached gtest-"$version"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S /usr/src/googletest -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/install" \
  -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >&2
cmake --build "$work/build" -j "${UPSWING_JOBS:-$(nproc)}" >&2
cmake --install "$work/build" >&2
rm -rf "$work/install/lib/pkgconfig"
keep_in_cache "$work/install"
