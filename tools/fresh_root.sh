#!/usr/bin/env bash
# Runs each of the README's commands on a fresh minimal Debian 12 and writes
# what it installed and how long it took: one `debootstrap --variant=minbase
# bookworm` root, copied afresh for each command, with this commit's files
# in it and nothing else. Run by hand, as root, on a Debian machine with
# debootstrap (apt-get install debootstrap) and a mirror: it downloads about
# 1.5 GB and takes half an hour. Not in CI.
# Usage: tools/fresh_root.sh [OUTPUT]   (docs/fresh-root.txt, which the README quotes)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/fresh-root.txt}
[[ $(id -u) -eq 0 ]] || { echo "run as root: debootstrap and chroot need it" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "install debootstrap first (apt-get install debootstrap)" >&2; exit 1; }

# The mirror this machine's apt already uses for Debian 12 (a proxy or a
# local mirror included), and its updates and security entries beside it.
sources() {
  # shellcheck disable=SC2016 # $(REPO_URI) and the rest are apt's own fields
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    awk '$2 == "bookworm" || $2 ~ /^bookworm-/' | sort -u
}
mirror=$(sources | awk '$2 == "bookworm" { print $1; exit }')
[[ -n $mirror ]] || { echo "no Debian 12 (bookworm) entry in this machine's apt sources" >&2; exit 1; }

work=$(mktemp -d /var/tmp/fresh-root.XXXXXX)
root=$work/root
mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" || umount --lazy "${mounted[i]}"
  done
  mounted=()
}
cleanup() {
  unmount_all
  # Nothing may be mounted below the root when it goes: --one-file-system
  # keeps rm from ever walking into a mount that was missed.
  if findmnt -rn -o TARGET | grep -q "^$work/"; then
    echo "still mounted below $work, left in place" >&2
    return
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

# A command in the root, with a clean environment as a new login would have.
enter=(chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8)
in_root() { "${enter[@]}" "$@"; }

echo "debootstrap from $mirror..." >&2
debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log" >&2; exit 1; }
sources | while read -r uri suite component; do
  printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\nSigned-By: %s\n\n' "$uri" "$suite" "$component" \
    /usr/share/keyrings/debian-archive-keyring.gpg
done >"$work/base/etc/apt/sources.list.d/debian.sources"
rm -f "$work/base/etc/apt/sources.list"
cp /etc/resolv.conf "$work/base/etc/resolv.conf"
# shellcheck disable=SC2016 # dpkg-query's own field
base_packages=$(chroot "$work/base" dpkg-query -W -f='${db:Status-Status}\n' | grep -c '^installed$')

# A fresh copy of the base root with this commit's tracked files in /src.
fresh_root() {
  cp -a "$work/base" "$root"
  mkdir "$root/src"
  git archive HEAD | tar -x -C "$root/src"
  mount -t proc proc "$root/proc" && mounted+=("$root/proc")
  mount -t tmpfs tmpfs "$root/dev/shm" && mounted+=("$root/dev/shm")
  mount -t devpts -o newinstance devpts "$root/dev/pts" && mounted+=("$root/dev/pts")
  in_root apt-get update -qq
}
drop_root() {
  unmount_all
  rm -rf --one-file-system "$root"
}

# The packages of the lists named, as scripts/setup.sh reads them.
list_packages() { (cd "$root/src/scripts/packages" && sed 's/#.*//' "${@/%/.txt}" | awk NF | sort -u); }

# apt's own figures for installing PACKAGES the way scripts/setup.sh does
# (no recommends): "N packages, X MB to download, Y MB on disk".
apt_figures() {
  in_root apt-get install --no-install-recommends --assume-no "$@" 2>/dev/null | awk '
    / newly installed/ { n = $3 }
    /^Need to get/ { get = $4 " " $5 }
    /^After this operation/ { disk = $4 " " $5 }
    END { printf "%s packages, %s to download, %s on disk", n, get, disk }'
}
list_figures() {
  local pkgs
  mapfile -t pkgs < <(list_packages "$@")
  apt_figures "${pkgs[@]}"
}

seconds() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.0f s", e - s }'; }

# Runs COMMAND in /src of the root and prints how long it took; the whole
# measurement stops when it fails.
timed() {
  local start
  start=$(date +%s.%N)
  echo "+ $1" >>"$work/log"
  if ! in_root bash -c "cd /src && $1" >>"$work/log" 2>&1; then
    tail -30 "$work/log" >&2
    echo "FAILED: $1" >&2
    exit 1
  fi
  seconds "$start"
}
exists() { [[ -n $(compgen -G "$root/src/$1") ]] || { echo "no $1 after the command" >&2; exit 1; }; }

report=()
say() {
  report+=("$*")
  echo "$*" >&2
}

fresh_root
say "# Written by tools/fresh_root.sh on $(date -u +%F) from commit $(git rev-parse --short HEAD): each"
say "# command on its own fresh \`debootstrap --variant=minbase bookworm\` root of $base_packages packages"
say "# with nothing but its own package lists; apt's figures (no recommends, as scripts/setup.sh"
say "# installs), and the wall time of the first run, downloads included, on $(nproc) shared cores."
say "git: $(apt_figures git)"
say "play: $(list_figures play)"
say "play first run: $(timed 'scripts/play.sh --version') (scripts/play.sh --version: installs, builds, starts the game)"
say "play again: $(timed 'scripts/play.sh --version')"
say "package, on top of play: $(list_figures package)"
say "package first run: $(timed 'scripts/setup.sh play package && cmake --preset play && cmake --build --preset play && (cd build-play && cpack)')"
exists 'build-play/upswing_*_amd64.deb'
exists 'build-play/upswing-*-Linux.tar.gz'
drop_root

fresh_root
say "web: $(list_figures web)"
# scripts/web.sh ends serving the page: it is timed up to the address it
# prints, then that server (this run's own process) is stopped.
start=$(date +%s.%N)
echo "+ scripts/web.sh" >>"$work/log"
# Each program execs the next, so $! is the server itself.
"${enter[@]}" bash -c 'cd /src && exec scripts/web.sh' >"$work/web.log" 2>&1 &
server=$!
until grep -q 'is served at' "$work/web.log"; do
  kill -0 "$server" 2>/dev/null || { cat "$work/web.log" >>"$work/log"; tail -30 "$work/log" >&2; echo "FAILED: scripts/web.sh" >&2; exit 1; }
  sleep 1
done
say "web first run: $(seconds "$start") (scripts/web.sh, to the page served)"
kill "$server"
wait "$server" || true
cat "$work/web.log" >>"$work/log"
exists 'build-web/web/upswing.wasm'
drop_root

fresh_root
say "windows: $(list_figures windows)"
say "windows first run: $(timed 'scripts/windows.sh') (scripts/windows.sh: SDL2 cross-built once, then the zip)"
exists 'build-windows/upswing-*-windows-x64.zip'
drop_root

printf '%s\n' "${report[@]}" >"$out"
echo "wrote $out" >&2
