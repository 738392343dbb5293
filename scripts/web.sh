#!/usr/bin/env bash
# Installs what building the page needs, builds it (the web preset: emscripten
# to WebAssembly) and serves it on 127.0.0.1, printing the address. A port may
# be named; without one 8000 is tried, then any free port. The build also
# writes the site as one zip for game portals, build-web/upswing-VERSION-web.zip.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
cmake --preset web >/dev/null
cmake --build --preset web --target upswing_site
ls build-web/upswing-*-web.zip | sed 's/^/The zip for game portals: /'
exec node packaging/web/serve.mjs build-web/web "$@"
