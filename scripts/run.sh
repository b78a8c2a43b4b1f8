#!/usr/bin/env bash
# Builds and starts Quillon.exe under Wine on the current display. Without a display it starts
# its own Xvfb. --screenshot FILE saves a picture of the screen after a few seconds and ends
# the program again.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

screenshot=""
wait_seconds=6
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot) screenshot="$2"; shift 2 ;;
    --wait) wait_seconds="$2"; shift 2 ;;
    *) echo "usage: scripts/run.sh [--screenshot FILE] [--wait SECONDS]" >&2; exit 2 ;;
  esac
done

scripts/build.sh mingw
source scripts/wine-env.sh
trap wine_env_stop EXIT
if [ -z "${DISPLAY:-}" ]; then
  wine_env_start_xvfb
  echo "no display: started Xvfb on $DISPLAY"
fi
wine_env_prefix

if [ -n "$screenshot" ]; then
  wine ${QUILLON_BUILD_ROOT:-build}/mingw/Quillon.exe &
  app=$!
  sleep "$wait_seconds"
  import -window root "$screenshot"
  echo "screenshot: $screenshot"
  kill "$app" 2>/dev/null || true
else
  wine ${QUILLON_BUILD_ROOT:-build}/mingw/Quillon.exe
fi
