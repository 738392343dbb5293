#!/usr/bin/env bash
# Runs each of the README's commands on a fresh minimal Debian 12 and writes
# what it installed and how long it took: one `debootstrap --variant=minbase
# bookworm` root, copied afresh for each command, with this commit's files
# in it and nothing else. Run by hand, as root, on a Debian machine with
# debootstrap (apt-get install debootstrap) and a mirror: it downloads all
# that the lists install, three times over, and takes minutes. Not in CI.
# Usage: tools/fresh_root.sh [OUTPUT [LOG]]   OUTPUT: docs/fresh-root.txt, which
# the README quotes; LOG: every command's output, kept (else thrown away)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/fresh-root.txt}
[[ $(id -u) -eq 0 ]] || { echo "run as root: debootstrap and chroot need it" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "install debootstrap first (apt-get install debootstrap)" >&2; exit 1; }

# The mirror this machine's apt already uses for Debian (a proxy or a local
# mirror included), and the entries of a release's updates and security
# archives beside it.
sources() {
  # shellcheck disable=SC2016 # $(REPO_URI) and the rest are apt's own fields
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    awk '$2 == "bookworm" || $2 ~ /^bookworm-/' | sort -u
}
mirror=$(sources | awk '$2 == "bookworm" { print $1; exit }')
[[ -n $mirror ]] || { echo "no Debian 12 (bookworm) entry in this machine's apt sources" >&2; exit 1; }

work=$(mktemp -d -p "${TMPDIR:-/var/tmp}" fresh-root.XXXXXX)
root=$work/root
log=${2:-$work/log}
mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" || umount --lazy "${mounted[i]}"
  done
  mounted=()
}
server=""
cleanup() {
  # The page's server, when the run stops while it serves: this run's own
  # child, by its PID.
  if [[ -n $server ]] && kill -0 "$server" 2>/dev/null; then
    kill "$server"
    wait "$server" || true
  fi
  unmount_all
  # Nothing may be mounted below the roots when they go: --one-file-system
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

# make_base SUITE: a minimal root of Debian SUITE in $work/SUITE, its apt
# sources those of this machine's mirror.
make_base() {
  local base=$work/$1
  echo "debootstrap $1 from $mirror..." >&2
  debootstrap --variant=minbase "$1" "$base" "$mirror" >>"$log" 2>&1 ||
    { tail -20 "$log" >&2; exit 1; }
  sources | sed "s/\bbookworm/$1/" | while read -r uri suite component; do
    printf 'Types: deb\nURIs: %s\nSuites: %s\nComponents: %s\nSigned-By: %s\n\n' "$uri" "$suite" \
      "$component" /usr/share/keyrings/debian-archive-keyring.gpg
  done >"$base/etc/apt/sources.list.d/debian.sources"
  rm -f "$base/etc/apt/sources.list"
  cp /etc/resolv.conf "$base/etc/resolv.conf"
}

# shellcheck disable=SC2016 # dpkg-query's own field
installed_packages() { in_root dpkg-query -W -f='${db:Status-Status}\n' | grep -c '^installed$'; }

# fresh_root [SUITE]: a fresh copy of that base (bookworm's) in $root, with
# this commit's tracked files in /src and apt's lists up to date.
fresh_root() {
  cp -a "$work/${1:-bookworm}" "$root"
  mkdir "$root/src"
  git archive HEAD | tar -x -C "$root/src"
  mount -t proc proc "$root/proc"
  mounted+=("$root/proc")
  mount -t tmpfs tmpfs "$root/dev/shm"
  mounted+=("$root/dev/shm")
  mount -t devpts -o newinstance devpts "$root/dev/pts"
  mounted+=("$root/dev/pts")
  in_root apt-get update -qq
}
drop_root() {
  unmount_all
  rm -rf --one-file-system "$root"
}

# The packages of the lists named, as scripts/setup.sh reads them.
list_packages() { (cd "$root/src/scripts/packages" && sed 's/#.*//' "${@/%/.txt}" | awk NF | sort -u); }

# apt's own figures for installing PACKAGES the way scripts/setup.sh does
# (no recommends; apt's own default with --recommends): "N packages, X MB to
# download, Y MB on disk".
apt_figures() {
  local recommends=--no-install-recommends
  [[ $1 == --recommends ]] && { recommends=--install-recommends; shift; }
  in_root apt-get install "$recommends" --assume-no "$@" 2>/dev/null | awk '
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

# The seconds since START (date +%s.%N): tenths below ten.
seconds() {
  awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { t = e - s; printf (t < 10 ? "%.1f s" : "%.0f s"), t }'
}

# Runs COMMAND in /src of the root and prints how long it took; the whole
# measurement stops when it fails.
timed() {
  local start
  start=$(date +%s.%N)
  echo "+ $1" >>"$log"
  if ! in_root bash -c "cd /src && $1" >>"$log" 2>&1; then
    tail -30 "$log" >&2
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

make_base bookworm
fresh_root
say "# Written by tools/fresh_root.sh on $(date -u +%F) from commit $(git rev-parse --short HEAD): each"
say "# command on its own fresh \`debootstrap --variant=minbase bookworm\` root of $(installed_packages)"
say "# packages with nothing but its own package lists; apt's figures (no recommends, as"
say "# scripts/setup.sh installs), and the wall time of the first run, downloads included,"
say "# on $(nproc) shared cores."
say "git: $(apt_figures --recommends git) (apt-get install git, its recommends too: an https clone needs ca-certificates)"
say "play: $(list_figures play)"
say "play first run: $(timed 'scripts/play.sh --version') (scripts/play.sh --version: installs, builds, starts the game)"
say "play again: $(timed 'scripts/play.sh --version')"
say "package, on top of play: $(list_figures package)"
say "package first run: $(timed 'scripts/setup.sh play package && cmake --preset play && cmake --build --preset play && (cd build-play && cpack)')"
exists 'build-play/upswing_*_amd64.deb'
exists 'build-play/upswing-*-Linux.tar.gz'
cp "$root"/src/build-play/upswing-*-Linux.tar.gz "$work/"
drop_root

# The tarball on a fresh root: what it says it needs, and then what its
# README.txt's apt-get line installs.
fresh_root
mkdir "$root/game"
tar -x -C "$root/game" --strip-components=1 -f "$work"/upswing-*-Linux.tar.gz
set +e
before=$(in_root /game/bin/upswing --version 2>&1)
status=$?
set -e
missing=$(grep -o 'lib[^ :]*\.so\.[0-9]*' <<<"$before" | head -1)
say "tarball, bin/upswing --version on the fresh root: status $status ($missing not found)"
line=$(sed -n '/sudo apt-get install/,/[^\\]$/p' "$root/game/README.txt" | sed 's/^ *sudo //; s/\\$//' | tr '\n' ' ')
read -ra packages <<<"${line#apt-get install }"
say "tarball, README.txt's apt-get line: $(apt_figures "${packages[@]}")"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}" >>"$log" 2>&1
say "tarball, then bin/upswing --version: $(in_root /game/bin/upswing --version)"
drop_root

fresh_root
say "web: $(list_figures web)"
# scripts/web.sh ends serving the page: it is timed up to the address it
# prints, then that server (this run's own process) is stopped.
start=$(date +%s.%N)
echo "+ scripts/web.sh" >>"$log"
# Each program execs the next, so $! is the server itself.
"${enter[@]}" bash -c 'cd /src && exec scripts/web.sh' >"$work/web.log" 2>&1 &
server=$!
until grep -q 'is served at' "$work/web.log"; do
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$work/web.log" >>"$log"
    tail -30 "$log" >&2
    echo "FAILED: scripts/web.sh" >&2
    exit 1
  fi
  sleep 1
done
say "web first run: $(seconds "$start") (scripts/web.sh, to the page served)"
kill "$server"
wait "$server" || true
server=""
cat "$work/web.log" >>"$log"
exists 'build-web/web/upswing.wasm'
drop_root

fresh_root
say "windows: $(list_figures windows)"
say "windows first run: $(timed 'scripts/windows.sh') (scripts/windows.sh: SDL2 cross-built once, then the zip)"
exists 'build-windows/upswing-*-windows-x64.zip'
say "windows-test, on top of windows: $(list_figures windows-test) (what scripts/windows.sh test adds; not run here)"
drop_root

# An older release: scripts/play.sh is to stop before it installs anything.
make_base bullseye
fresh_root bullseye
count=$(installed_packages)
set +e
said=$(in_root bash -c 'cd /src && scripts/play.sh' 2>&1 | tail -1)
status=$?
set -e
[[ $(installed_packages) == "$count" ]] || { echo "scripts/play.sh installed packages on Debian 11" >&2; exit 1; }
say "Debian 11, scripts/play.sh: status $status, nothing installed: $said"
drop_root

printf '%s\n' "${report[@]}" >"$out"
echo "wrote $out" >&2
