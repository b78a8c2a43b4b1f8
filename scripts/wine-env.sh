# Sourced by the scripts: a private Wine prefix under build/ and, when asked, a private Xvfb.
# Everything started here is ended by wine_env_stop (call it from a trap).

ROOT="${ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
_quillon_root="${QUILLON_BUILD_ROOT:-build}"
case "$_quillon_root" in /*) ;; *) _quillon_root="$ROOT/$_quillon_root" ;; esac  # absolute roots stay as they are
export WINEPREFIX="${QUILLON_WINEPREFIX:-$_quillon_root/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
QUILLON_XVFB_PID=""

# Starts Xvfb on a free display and exports DISPLAY.
wine_env_start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  QUILLON_XVFB_PID=$!
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$fdfile" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$fdfile"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

# Creates the prefix once (Windows 10, no Mono/Gecko prompts).
wine_env_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/.quillon-win10" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    wine reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.quillon-win10"
  fi
  # A crashing program must fail its test at once, not wait in the crash dialog.
  if [ ! -f "$WINEPREFIX/.quillon-nocrashdialog" ]; then
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.quillon-nocrashdialog"
  fi
}

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$QUILLON_XVFB_PID" ]; then
    kill "$QUILLON_XVFB_PID" 2>/dev/null || true
    wait "$QUILLON_XVFB_PID" 2>/dev/null || true
    QUILLON_XVFB_PID=""
  fi
}
