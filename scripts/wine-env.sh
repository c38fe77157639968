# Sourced by the Wine scripts. qv_wine_env ARCH PREFIX sets up a run of Wine for the Windows
# build of word size ARCH (win32 or win64) in the prefix PREFIX, quiet and without a display,
# and names the loader in QV_WINE and the server in QV_WINESERVER.
qv_wine_env() {
  local arch=$1 prefix=$2 loader
  case "$arch" in
    win32) loader=/usr/lib/wine/wine; [ -x "$loader" ] || loader=$(command -v wine || true) ;;
    win64) loader=/usr/lib/wine/wine64; [ -x "$loader" ] || loader=$(command -v wine64 || true) ;;
    *) echo "wine: unknown Windows word size '$arch' (win32 or win64)" >&2; return 2 ;;
  esac
  if [ -z "$loader" ]; then
    echo "wine: no Wine loader for $arch" >&2
    return 2
  fi
  QV_WINE=$loader
  QV_WINESERVER=/usr/lib/wine/wineserver
  [ -x "$QV_WINESERVER" ] || QV_WINESERVER=$(command -v wineserver || echo wineserver)
  export WINEPREFIX=$prefix WINEARCH=$arch WINELOADER=$loader
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
}
