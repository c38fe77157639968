#!/usr/bin/env bash
# Runs one Windows program of the build under Wine, in the build's test prefix, with no display.
set -euo pipefail
program=$1; shift
bindir=$(cd "$(dirname "$program")" && pwd)
builddir=$(dirname "$bindir")
export WINEPREFIX=${QV_WINEPREFIX:-$builddir/wineprefix}
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -d "$WINEPREFIX" ]; then
  "$(dirname "$0")/wine-prefix.sh" "$WINEPREFIX" >/dev/null
fi
exec wine "$program" "$@"
