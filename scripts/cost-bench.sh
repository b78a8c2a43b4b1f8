#!/usr/bin/env bash
# Measures what Quillon.exe costs a user under Wine + Xvfb, next to a plain window program
# (bench/win/cost_bench.cpp): start-up, idle CPU (also with 300 extra processes), private memory
# and its growth. A benchmark, not a test: it prints medians. Arguments go to cost_bench.exe,
# e.g. scripts/cost-bench.sh --only startup --runs 9
# Builds build/mingw first when needed. Uses the build's own Wine prefix and display.
# Its lines are passed on as they come, so a long run written to a file shows how far it got.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"
BUILD="${QUILLON_BUILD_ROOT:-build}/mingw"
[ -f "$BUILD/build.ninja" ] || cmake --preset mingw >/dev/null
cmake --build "$BUILD" --target cost_bench
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh
wine_env_start_xvfb >/dev/null
wine_env_prefix >/dev/null
trap wine_env_stop EXIT
(cd "$BUILD" && wine cost_bench.exe "$@" 2>&1 | grep --line-buffered -v -e '^[0-9a-f]*:fixme:' -e wine32 -e multiarch -e 'i386')
