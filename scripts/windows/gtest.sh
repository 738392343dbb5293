#!/usr/bin/env bash
# Builds GoogleTest for 64-bit Windows once, from the sources Debian's
# googletest package installs, into the cache beside SDL2, keyed by its
# version. Prints the install prefix. Only the Wine test run needs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

debver=$(dpkg-query -W -f='${Version}' googletest)
version=${debver%%-*}
cache=${UPSWING_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/upswing}
prefix=$cache/gtest-$version-mingw64
if [[ -f $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S /usr/src/googletest -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/install" \
  -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >&2
cmake --build "$work/build" -j "${UPSWING_JOBS:-$(nproc)}" >&2
cmake --install "$work/build" >&2
rm -rf "$work/install/lib/pkgconfig"
touch "$work/install/.complete"

mkdir -p "$cache"
rm -rf "$prefix"
mv "$work/install" "$prefix"
echo "$prefix"
