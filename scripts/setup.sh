#!/usr/bin/env bash
# Installs the Debian packages of the named lists (scripts/packages/NAME.txt)
# that are missing: `scripts/setup.sh play`, `scripts/setup.sh play package test`.
# Runs apt-get update only when something is missing, uses sudo when not
# root, and waits for another package manager to finish instead of failing.
# Before it installs anything it makes sure this release can build the game
# (CMake 3.25 or newer), so an older one is not left with packages it cannot use.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

usage() {
  echo "usage: scripts/setup.sh LIST..." >&2
  echo "lists: $(cd "$here/packages" && ls ./*.txt | sed 's|^\./||; s|\.txt$||' | tr '\n' ' ')" >&2
  exit 2
}
(($#)) || usage

wanted=()
for list in "$@"; do
  file="$here/packages/$list.txt"
  [[ -f "$file" ]] || { echo "no package list named '$list'" >&2; usage; }
  while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] || wanted+=("$pkg")
  done <"$file"
done
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | sort -u)

# A package whose files are on the machine counts, configured or not: one
# left waiting for its triggers or its configuration by an interrupted run
# is there to build with, and asking apt for it again would only mean an
# update and a download.
present() {
  case "$1" in
  installed | triggers-pending | triggers-awaited | half-configured | unpacked) return 0 ;;
  *) return 1 ;;
  esac
}
declare -A state=()
while read -r pkg status; do
  state[$pkg]=$status
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for pkg in "${wanted[@]}"; do
  present "${state[$pkg]:-}" || missing+=("$pkg")
done

# The CMake the build would run: the one on PATH, else the one apt would
# install (nothing when apt does not know it yet). Its presets and
# cmake_minimum_required ask for 3.25.
cmake_floor=3.25
cmake_version() {
  if command -v cmake >/dev/null; then
    cmake --version | awk 'NR == 1 { print $3 }'
  else
    apt-cache policy cmake 2>/dev/null |
      awk '$1 == "Candidate:" && $2 != "(none)" { v = $2; sub(/^[0-9]+:/, "", v); sub(/[-+~].*/, "", v); print v }'
  fi
}
check_release() {
  [[ " ${wanted[*]} " == *" cmake "* ]] || return 0
  local version release
  version=$(cmake_version)
  [[ -n $version ]] || return 0
  [[ $(printf '%s\n' "$cmake_floor" "$version" | sort -V | head -1) == "$cmake_floor" ]] && return 0
  # shellcheck source=/dev/null
  release=$(. /etc/os-release 2>/dev/null && echo "$PRETTY_NAME")
  echo "UPSWING cannot be built on ${release:-this system}: it needs CMake $cmake_floor or newer and the" \
    "CMake it would use is $version, so nothing was installed; Debian 12 or newer, Ubuntu 23.04" \
    "or newer, or a newer CMake first on PATH would do." >&2
  exit 1
}
check_release
((${#missing[@]})) || exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "as root, install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi

# apt-get update fails at once when another apt holds its lock (only
# install honours DPkg::Lock::Timeout), so wait for every lock it or dpkg
# takes. They are fcntl locks, listed in /proc/locks by inode.
locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
lock_holder() {
  local lock inode pid
  for lock in "${locks[@]}"; do
    [[ -e "$lock" ]] || continue
    inode=$(stat -c %i "$lock")
    pid=$(awk -v inode="$inode" '{ n = split($6, id, ":"); if (id[n] == inode) { print $5; exit } }' /proc/locks)
    [[ -n "$pid" ]] && { echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null || echo '?')"; return 0; }
  done
  return 1
}
wait_for_package_manager() {
  local holder said=""
  while holder=$(lock_holder); do
    if [[ -z "$said" ]]; then
      echo "waiting for another package manager to finish (process ${holder/ / = })..." >&2
      said=yes
    fi
    sleep 2
  done
}

apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
echo "installing: ${missing[*]}"
wait_for_package_manager
"${apt[@]}" update
# Now apt knows which CMake it would install, where it did not before.
check_release
wait_for_package_manager
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"
