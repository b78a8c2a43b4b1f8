#!/usr/bin/env bash
# Builds the native tree (core, tests, tools; ASan + UBSan) and the Windows tree (mingw-w64).
# Usage: scripts/build.sh [native|mingw|native-release|all]   (default: native and mingw)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --check >/dev/null || scripts/setup.sh

# QUILLON_BUILD_ROOT (default build/) lets several work trees or people build side by side.
BUILD_ROOT="${QUILLON_BUILD_ROOT:-build}"
build() {
  cmake --preset "$1" -B "$BUILD_ROOT/$1" >/dev/null
  cmake --build "$BUILD_ROOT/$1" -- -j"$(nproc)"
}

case "${1:-default}" in
  default) build native; build mingw ;;
  all) build native; build mingw; build native-release ;;
  *) build "$1" ;;
esac
