#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the run need. Safe to run again.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # libraries
  nlohmann-json3-dev libxml2-dev
  # the Windows form (32-bit deliverables, 64-bit test build) and its tests under Wine
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine64 wine32 wixl msitools
  # programs the system runs
  openssl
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

if [ "$need_i386" = no ] && [ ${#missing[@]} -eq 0 ]; then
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
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
echo "setup: installed ${missing[*]:-nothing new}"
