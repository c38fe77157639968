#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the run need. Safe to run again.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # libraries
  nlohmann-json3-dev libxml2-dev libpugixml-dev
  # the Windows form (32-bit deliverables, 64-bit test build) and its tests under Wine
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 wine32 wixl msitools
  # programs the system runs
  openssl
  # unpacking source packages (cpp-httplib below)
  dpkg-dev
)

need_i386=no
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=yes
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Debian ships no mingw build of an XML library: the Windows form compiles pugixml from
# Debian's source package, unpacked outside the repository.
PUGIXML_SOURCES=/opt/qv-sources/pugixml
need_sources=no
if [ ! -f "$PUGIXML_SOURCES/src/pugixml.cpp" ]; then
  need_sources=yes
fi

# The CIM client's HTTP library: cpp-httplib used header-only in both forms, from Debian's
# source package with its patches applied (the binary package is a split build for Linux only).
HTTPLIB_SOURCES=/opt/qv-sources/cpp-httplib
if [ ! -f "$HTTPLIB_SOURCES/httplib.h" ]; then
  need_sources=yes
fi

if [ "$need_i386" = no ] && [ ${#missing[@]} -eq 0 ] && [ "$need_sources" = no ]; then
  echo "setup: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
if [ "$need_i386" = yes ]; then
  # Wine runs the 32-bit Windows form through Debian's i386 libraries (where the kernel runs
  # 32-bit code; elsewhere the Windows suites run in the 64-bit test build).
  $SUDO dpkg --add-architecture i386
fi
if [ "$need_sources" = yes ] && [ ! -f /etc/apt/sources.list.d/qv-deb-src.sources ] \
    && [ ! -f /etc/apt/sources.list.d/qv-deb-src.list ]; then
  # Source packages come from the Debian archive the machine already uses for binary packages.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && grep -q 'debian-archive-keyring' "$f" || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f"
    echo
  done | $SUDO tee /etc/apt/sources.list.d/qv-deb-src.sources >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    { grep -E '^deb ' /etc/apt/sources.list || true; } | sed 's/^deb /deb-src /' \
      | $SUDO tee /etc/apt/sources.list.d/qv-deb-src.list >/dev/null
  fi
fi
$SUDO apt-get update
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
echo "setup: installed ${missing[*]:-nothing new}"

if [ "$need_sources" = yes ] && [ ! -f "$PUGIXML_SOURCES/src/pugixml.cpp" ]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get source --download-only pugixml)
  $SUDO mkdir -p "$PUGIXML_SOURCES"
  $SUDO tar -xzf "$work"/pugixml_*.orig.tar.gz -C "$PUGIXML_SOURCES" --strip-components=1
  rm -rf "$work"
  echo "setup: pugixml sources in $PUGIXML_SOURCES"
fi
if [ "$need_sources" = yes ] && [ ! -f "$HTTPLIB_SOURCES/httplib.h" ]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get source --download-only cpp-httplib && dpkg-source -x cpp-httplib_*.dsc src >/dev/null)
  $SUDO mkdir -p "$HTTPLIB_SOURCES"
  $SUDO cp "$work"/src/httplib.h "$work"/src/LICENSE "$HTTPLIB_SOURCES"/
  rm -rf "$work"
  echo "setup: cpp-httplib sources in $HTTPLIB_SOURCES"
fi
