# Sourced by the scripts that build a library for Windows once (sdl2.sh,
# gtest.sh): the cache outside the clone that keeps each build by version.
#   use_cached NAME-VERSION   sets $prefix, its place in the cache; when a
#                             complete build is there, prints it and exits
#   keep_in_cache FOLDER      moves a finished install there and prints it
# shellcheck shell=bash

cache=${UPSWING_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/upswing}

use_cached() {
  prefix=$cache/$1-mingw64
  if [[ -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
  fi
}

keep_in_cache() {
  touch "$1/.complete"
  # Moved into place in one step, so an interrupted build leaves no half cache.
  mkdir -p "$cache"
  rm -rf "$prefix"
  mv "$1" "$prefix"
  echo "$prefix"
}
