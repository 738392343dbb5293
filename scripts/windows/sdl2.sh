#!/usr/bin/env bash
# Builds SDL2 for 64-bit Windows once, from Debian's own source package of the
# SDL2 the Linux build uses, into a cache outside the clone keyed by its
# version and by this script and the toolchain (so a change of how it is built
# makes a new build). Prints the install prefix. Fetches through a private apt
# configuration that adds the deb-src line, so the system's stays untouched.
# SDL2.dll comes out stripped and the same bytes from any folder at any time:
# no build paths in it, and a PE time stamp from SDL's own release date.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# The Linux build's SDL2 decides the version: one SDL2 for every desktop.
# Where it is not installed (the zip alone needs no SDL2 for Linux), the
# version apt would install stands in.
if [[ $(dpkg-query -W -f='${db:Status-Status}' libsdl2-dev 2>/dev/null) == installed ]]; then
  debver=$(dpkg-query -W -f='${Version}' libsdl2-dev)
else
  debver=$(apt-cache policy libsdl2-dev | awk '$1 == "Candidate:" && $2 != "(none)" { print $2 }')
fi
[[ -n $debver ]] || { echo "apt knows no libsdl2-dev, whose version SDL2 for Windows takes" >&2; exit 1; }
version=${debver%%+*}
# shellcheck source=scripts/windows/cache.sh
source "$here/cache.sh"
recipe=$(cat "$0" "$root/cmake/toolchains/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-12)
use_cached sdl2-"$version"-"$recipe"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt's _apt user downloads into these, so they must be readable by it.
chmod 755 "$work"
mkdir -p "$work/sources" "$work/lists/partial" "$work/cache/archives/partial"
# The deb-src twin of each deb entry the system already uses for its own
# release (a mirror or a proxy included); other repositories are left out.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
# shellcheck disable=SC2016 # $(REPO_URI) and the rest are apt's own fields
while read -r uri suite component; do
  [[ $suite == "$codename" || $suite == "$codename"-* ]] || continue
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n%s\n\n' "$uri" "$suite" "$component" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
done < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' | sort -u) \
  >"$work/sources/src.sources"
[[ -s $work/sources/src.sources ]] || { echo "no Debian $codename entry in the apt sources" >&2; exit 1; }
apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources"
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache")
{
  apt-get "${apt_private[@]}" update
  (cd "$work" && apt-get "${apt_private[@]}" source --download-only "libsdl2=$debver")
  dpkg-source -x "$work"/libsdl2_*.dsc "$work/src"
} >&2

jobs=${UPSWING_JOBS:-$(nproc)}
# The temporary folder's name stays out of the objects (file names in
# messages and debug lines) and the link writes no time into the DLL.
cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/install" \
  -DCMAKE_C_FLAGS="-ffile-prefix-map=$work/=" \
  -DCMAKE_SHARED_LINKER_FLAGS="-Wl,--no-insert-timestamp" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF >&2
cmake --build "$work/build" -j "$jobs" >&2
cmake --install "$work/build" >&2
# Without its debug sections (a third of the file). strip stamps the PE
# header with SOURCE_DATE_EPOCH, else with the time of day: SDL's own.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$work/src/debian/changelog" -STimestamp) \
  x86_64-w64-mingw32-strip --strip-unneeded "$work/install/bin/SDL2.dll"
# The pkg-config and sdl2-config files name the build folder; CMake's
# package files are relocatable and are all the cross-build reads.
rm -rf "$work/install/lib/pkgconfig" "$work/install/bin/sdl2-config" "$work/install/share/aclocal"
cp "$work/src/LICENSE.txt" "$work/install/LICENSE-SDL2.txt"
keep_in_cache "$work/install"
