#!/usr/bin/env bash
# Installs what is missing, builds both forms and runs every test suite:
#   1. the Linux build under AddressSanitizer and UndefinedBehaviorSanitizer (with fuzz runs),
#   2. the concurrency suites under ThreadSanitizer,
#   3. the 32-bit Windows form under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh

cmake --preset host
cmake --build --preset host -j "$jobs"
ctest --preset host -j "$jobs"

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs"
