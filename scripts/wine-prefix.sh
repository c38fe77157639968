#!/usr/bin/env bash
# Makes a fresh Wine prefix for one test run of a Windows build, or stops what still runs in it:
#   wine-prefix.sh win32|win64 PREFIX [--stop]
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
qv_wine_env "$1" "$2"
if [ "${3:-}" = --stop ]; then
  if [ -d "$WINEPREFIX" ]; then
    "$QV_WINESERVER" -k >/dev/null 2>&1 || true
  fi
  echo "wine prefix stopped: $WINEPREFIX"
  exit 0
fi
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
"$QV_WINE" wineboot --init >/dev/null 2>&1
"$QV_WINESERVER" --wait
echo "wine prefix ready: $WINEPREFIX ($WINEARCH)"
