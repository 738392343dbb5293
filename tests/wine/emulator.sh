#!/bin/sh
# Runs one program of the Windows build under Wine: CTest's emulator for the
# cross build. Only inside the private prefix tests/wine/run.sh makes, never
# in the user's own ~/.wine.
if [ -z "${WINEPREFIX:-}" ]; then
  echo "emulator.sh: no WINEPREFIX; run the Windows tests through tests/wine/run.sh" >&2
  exit 2
fi
WINEDEBUG=${WINEDEBUG:--all} exec wine "$@"
