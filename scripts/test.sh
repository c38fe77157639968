#!/usr/bin/env bash
# Installs what is missing, builds both forms and runs every test suite:
#   1. the Linux build under AddressSanitizer and UndefinedBehaviorSanitizer (with fuzz runs),
#   2. the concurrency suites under ThreadSanitizer,
#   3. the 32-bit Windows form as delivered (PE32): its binaries' export check, and its suites
#      under Wine where the machine runs 32-bit code,
#   4. the 64-bit Windows test build (PE32+): export check and the suites under wine64.
# Where the kernel cannot run 32-bit code (step 3 says so), step 4 carries the Windows suites.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

step() { printf '\n=== %s (%s)\n' "$1" "$(date -u +%H:%M:%S)"; }

step setup
scripts/setup.sh

step "Linux build, ASan+UBSan"
cmake --preset host
cmake --build --preset host -j "$jobs"
ctest --preset host -j "$jobs"

step "Linux concurrency suites, TSan"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

step "32-bit Windows form"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"

step "64-bit Windows test build under wine64"
cmake --preset windows64
cmake --build --preset windows64 -j "$jobs"
ctest --preset windows64 -j "$jobs"

step done
