# Sourced by the scripts that run the Windows build under Wine (run.sh here,
# bench/wine.sh): a private Wine prefix and its one wineserver.
#   wine_prefix_start DIR [DISPLAY]
#                           makes the prefix in DIR/prefix and starts Wine,
#                           for windows on DISPLAY when one is given
#   wine_prefix_stop        ends that prefix's wineserver and waits for it
# The caller removes DIR.
# shellcheck shell=bash

wine_prefix_start() {
  export WINEPREFIX=$1/prefix WINEARCH=win64 WINEDEBUG=-all
  # wineserver makes its socket's folder (wine-XXXXXX) in TMPDIR and leaves
  # it there: in DIR it goes with the rest.
  export TMPDIR=$1
  # No offers to download Mono or Gecko: nothing here needs .NET or a browser.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir "$WINEPREFIX"
  # One wineserver for everything run in the prefix (each program's own Wine
  # would start and stop one, and its helper processes with it).
  wineserver -p
  # wineboot starts the prefix's desktop process, which keeps the display it
  # was started with for every window of the prefix, none when there is none.
  if [[ -n ${2:-} ]]; then
    DISPLAY=$2 wineboot -i >/dev/null 2>&1
  else
    env -u DISPLAY -u WAYLAND_DISPLAY wineboot -i >/dev/null 2>&1
  fi
}

wine_prefix_stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
