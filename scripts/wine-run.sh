#!/usr/bin/env bash
# Runs one Windows program of a build under Wine, with no display:
#   wine-run.sh win32|win64 PROGRAM [ARGS...]
# The prefix is QV_WINEPREFIX, else the build's own (the folder above the program's bin folder).
set -euo pipefail
arch=$1
program=$2
shift 2
bindir=$(cd "$(dirname "$program")" && pwd)
. "$(dirname "$0")/wine-env.sh"
qv_wine_env "$arch" "${QV_WINEPREFIX:-$(dirname "$bindir")/wineprefix}"
if [ ! -d "$WINEPREFIX" ]; then
  "$(dirname "$0")/wine-prefix.sh" "$arch" "$WINEPREFIX" >/dev/null
fi
exec "$QV_WINE" "$program" "$@"
