#!/usr/bin/env bash
# The one test command: installs what is missing, builds both trees, runs the native tests
# (ASan + UBSan) and the Windows tests under Wine with a private prefix and its own Xvfb.
# Exits non-zero on any failure.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

scripts/build.sh || { echo "build failed"; exit 1; }
B="${QUILLON_BUILD_ROOT:-build}"
case "$B" in /*) ;; *) B="$ROOT/$B" ;; esac  # relative roots are relative to the work tree

source scripts/wine-env.sh
trap wine_env_stop EXIT

passed=0
failed=0
status=0
LOGDIR="$B/test-logs"
mkdir -p "$LOGDIR"

# Runs one gtest binary, adds its counts to the totals.
run_gtest() {
  local name="$1"; shift
  local log="$LOGDIR/$name.log"
  echo "== $name"
  # A hung program (a window that never closes, a dead lock) ends after 15 minutes.
  timeout -k 30 900 "$@" --gtest_color=no >"$log" 2>&1
  local rc=$?
  grep -E '^\[  (FAILED|  OK  ) \]|^\[==========\]|^\[  PASSED  \]' "$log" | grep -v '^\[       OK \]' | tail -n 20
  local p f
  p=$(grep -oE '^\[  PASSED  \] [0-9]+' "$log" | grep -oE '[0-9]+$' || echo 0)
  f=$(grep -oE '^\[  FAILED  \] [0-9]+ tests?, listed below' "$log" | grep -oE '[0-9]+' | head -n1 || echo 0)
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-0}))
  if [ $rc -ne 0 ]; then
    status=1
    [ "${f:-0}" = 0 ] && failed=$((failed + 1))
    echo "   $name exited with $rc; log: $log"
    tail -n 40 "$log"
  fi
}

# Runs one shell test script that ends with "N passed, N failed" (at most SCRIPT_TIMEOUT seconds,
# default 10 minutes).
run_script() {
  local name="$1"; shift
  local log="$LOGDIR/$name.log"
  echo "== $name"
  timeout -k 30 "${SCRIPT_TIMEOUT:-600}" "$@" >"$log" 2>&1
  local rc=$?
  local line
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n1)
  echo "   ${line:-no result}"
  passed=$((passed + $(echo "${line:-0 passed}" | grep -oE '^[0-9]+')))
  failed=$((failed + $(echo "${line:-0 passed, 0 failed}" | grep -oE '[0-9]+ failed' | grep -oE '[0-9]+' || echo 0)))
  if [ $rc -ne 0 ]; then status=1; grep -E 'FAIL' "$log" | head -n 20; fi
}

run_gtest unit-native $B/native/quillon_unit_tests
run_script diag-native tests/diag/test_diag.sh $B/native/quillon-diag
run_script html-diag-native tests/diag/test_html_diag.sh $B/native/quillon-diag
run_script update-diag-native tests/diag/test_update_diag.sh $B/native/quillon-diag

wine_env_start_xvfb || { echo "cannot start Xvfb"; exit 1; }
wine_env_prefix
run_gtest unit-wine wine $B/mingw/quillon_unit_tests.exe
[ -f $B/mingw/quillon_win_tests.exe ] && run_gtest win32-wine wine $B/mingw/quillon_win_tests.exe
run_gtest e2e-wine wine $B/mingw/quillon_e2e_tests.exe
run_script diag-wine tests/diag/test_diag.sh "wine $B/mingw/quillon-diag.exe"
run_script html-diag-wine tests/diag/test_html_diag.sh "wine $B/mingw/quillon-diag.exe"
run_script snapshot-wine tests/diag/test_snapshot.sh "wine $B/mingw/quillon-diag.exe"
run_script update-diag-wine tests/diag/test_update_diag.sh "wine $B/mingw/quillon-diag.exe"
# The delivery: release build (a first one takes about 10 minutes), zip and installer, tried in a
# fresh Wine prefix of their own.
SCRIPT_TIMEOUT=1800 run_script package-wine tests/package/test_package.sh

echo
echo "Summary: $passed passed, $failed failed"
exit $status
