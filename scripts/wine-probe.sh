#!/usr/bin/env bash
# Tells whether this machine runs Windows programs of one word size under Wine:
#   wine-probe.sh win32|win64 C_COMPILER
# Builds a tiny program with the given mingw-w64 compiler and runs it in a temporary prefix.
# Exit 0 and "yes" when it ran; exit 1 and "no: <reason>" otherwise.
set -uo pipefail
arch=$1
cc=$2
. "$(dirname "$0")/wine-env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
qv_wine_env "$arch" "$work/prefix" || { echo "no: no Wine for $arch"; exit 1; }

# The loader itself is a native program of the same word size; when the kernel cannot start
# it, no Windows program of that size can run.
if ! "$QV_WINE" --version >/dev/null 2>&1; then
  echo "no: the kernel cannot run the $arch Wine loader"
  exit 1
fi
printf '#include <stdio.h>\nint main(void) { puts("probe-ok"); return 0; }\n' > "$work/probe.c"
if ! "$cc" -o "$work/probe.exe" "$work/probe.c" >/dev/null 2>&1; then
  echo "no: $cc cannot build a program"
  exit 1
fi
out=$(timeout 300 "$QV_WINE" "$work/probe.exe" 2>/dev/null | tr -d '\r')
"$QV_WINESERVER" -k >/dev/null 2>&1 || true
if [ "$out" = probe-ok ]; then
  echo yes
  exit 0
fi
echo "no: a $arch program does not run under Wine here"
exit 1
