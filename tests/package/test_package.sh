#!/usr/bin/env bash
# The delivery as a Windows user gets it: scripts/package.sh builds two releases (the version of
# the file VERSION and one with its last number raised); under Wine + Xvfb, in a fresh prefix of
# its own, the portable zip is unpacked and started, the installer is run silently, upgraded by the
# newer one and removed again with the silent uninstaller.
# Usage: tests/package/test_package.sh   (uses $DISPLAY when set, else its own Xvfb)
# Ends with "N passed, N failed".
set -u
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$ROOT"
B="${QUILLON_BUILD_ROOT:-build}"
case "$B" in /*) ;; *) B="$ROOT/$B" ;; esac
W="$B/package-test"
export QUILLON_WINEPREFIX="$B/wineprefix-package"
source scripts/wine-env.sh
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"  # no menu entries on this machine

pass=0
fail=0
check() {  # name expected actual
  if [ "$2" == "$3" ]; then pass=$((pass + 1)); echo "ok   $1"; else fail=$((fail + 1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}
yes_no() { if "$@"; then echo yes; else echo no; fi; }
finish() {
  echo "$pass passed, $fail failed"
  [ "$fail" -eq 0 ]
  exit
}

OWN_XVFB=""
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  wine_env_stop  # ends this prefix's wineserver, and our Xvfb if we started one
}
trap cleanup EXIT

V1="$(tr -d ' \r\n' <VERSION)"
V2="${V1%.*}.$(( ${V1##*.} + 1 ))"
UPDATE_URL="https://u.example/quillon1"

# ---- packaging ---------------------------------------------------------------------------------
rm -rf "$W"
mkdir -p "$W"
for v in "$V1" "$V2"; do
  if ! QUILLON_DIST="$W/dist-$v" QUILLON_UPDATE_URL="$UPDATE_URL" scripts/package.sh "$v" \
      >"$W/package-$v.log" 2>&1; then
    check "package.sh $v" "0" "failed, see $W/package-$v.log"
    tail -n 30 "$W/package-$v.log"
    finish
  fi
done
D1="$W/dist-$V1"
D2="$W/dist-$V2"
check "dist files" "Quillon-$V1-debug.zip Quillon-$V1-setup.exe Quillon-$V1-win64.zip SHA256SUMS quillon.inf" "$(ls "$D1" | tr '\n' ' ' | sed 's/ $//')"
check "SHA256SUMS verify" "0" "$(cd "$D1" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1; echo $?)"
check "SHA256SUMS names both" "2" "$(grep -cE "  Quillon-$V1-(setup\.exe|win64\.zip)$" "$D1/SHA256SUMS")"
check "zip layout" \
  "help/bedienoberflaeche.html Hooklet.dll LICENSE.txt Liesmich.txt Quillon.exe Quillon.install.ini Tutor.ini" \
  "$(unzip -Z1 "$D1/Quillon-$V1-win64.zip" | sed "s|^Quillon-$V1-win64/||" | grep -E '^[^/]+$|^help/bedienoberflaeche.html$' | LC_ALL=C sort -f | tr '\n' ' ' | sed 's/ $//')"
check "zip: every help page" "$(ls data/help | wc -l)" "$(unzip -Z1 "$D1/Quillon-$V1-win64.zip" | grep -c "^Quillon-$V1-win64/help/.")"
check "release exe has no debug sections" "0" \
  "$(unzip -p "$D1/Quillon-$V1-win64.zip" "Quillon-$V1-win64/Quillon.exe" >"$W/q.exe"; x86_64-w64-mingw32-objdump -h "$W/q.exe" | grep -c '\.debug')"
check "debug zip: the debug data of both binaries, with line tables" "Hooklet.dll.debug Quillon.exe.debug 1" \
  "$(unzip -Z1 "$D1/Quillon-$V1-debug.zip" | LC_ALL=C sort | tr '\n' ' ')$(unzip -p "$D1/Quillon-$V1-debug.zip" Quillon.exe.debug >"$W/q.debug"; x86_64-w64-mingw32-objdump -h "$W/q.debug" | grep -c '\.debug_line ')"
check "release exe names its debug file" "Quillon.exe.debug" \
  "$(x86_64-w64-mingw32-objcopy --dump-section .gnu_debuglink="$W/q.link" "$W/q.exe" "$W/q.tmp" 2>/dev/null; head -c 17 "$W/q.link" 2>/dev/null)"
check "release exe keeps icon, version resource and manifest" "1 14 /* RT_GROUP_ICON */|1 VERSIONINFO|1 24 /* RT_MANIFEST */" \
  "$(x86_64-w64-mingw32-windres -i "$W/q.exe" -O rc 2>/dev/null | grep -E '^1 (14 |VERSIONINFO|24 )' | tr '\n' '|' | sed 's/|$//')"
check "install.ini: empty key and update address" "ApiKey= ControlFileUrl=" \
  "$(unzip -p "$D1/Quillon-$V1-win64.zip" "Quillon-$V1-win64/Quillon.install.ini" | tr -d '\r' | grep -E '^(ApiKey|ControlFileUrl)=' | tr '\n' ' ' | sed 's/ $//')"

# ---- Wine: a fresh prefix ----------------------------------------------------------------------
if [ -z "${DISPLAY:-}" ]; then
  wine_env_start_xvfb || { check "Xvfb" "started" "no"; finish; }
fi
wineserver -k >/dev/null 2>&1
rm -rf "$WINEPREFIX"
wine_env_prefix
C="$WINEPREFIX/drive_c"

# The update control file, read by the program's own update check over a loopback server.
DIAG="$B/mingw/quillon-diag.exe"
if [ -f "$DIAG" ]; then
  python3 -c '
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
open(sys.argv[2], "w").write(str(s.server_address[1]))
s.serve_forever()' "$D2" "$W/port" &
  SERVER=$!
  for _ in $(seq 50); do [ -s "$W/port" ] && break; sleep 0.1; done
  U="http://127.0.0.1:$(cat "$W/port")/quillon.inf"
  SHA2="$(sha256sum "$D2/Quillon-$V2-setup.exe" | cut -d' ' -f1)"
  SIZE2="$(stat -c %s "$D2/Quillon-$V2-setup.exe")"
  got="$(wine "$DIAG" update-check --url "$U" --current "$V1" 2>/dev/null | tr -d '\r')"
  check "quillon.inf offers $V2 to $V1" "new $V2 $UPDATE_URL/Quillon-$V2-setup.exe $SIZE2 $SHA2" \
    "$(echo "$got" | python3 -c 'import json,sys; j=json.load(sys.stdin); print(j["outcome"], j["version"], j["file"], j["size"], j["sha256"])' 2>&1)"
  got="$(wine "$DIAG" update-check --url "$U" --current "$V2" 2>/dev/null | tr -d '\r')"
  check "quillon.inf: nothing new for $V2" "none" "$(echo "$got" | python3 -c 'import json,sys; print(json.load(sys.stdin)["outcome"])' 2>&1)"
  kill "$SERVER" 2>/dev/null
  wait "$SERVER" 2>/dev/null
else
  echo "skip quillon.inf check: $DIAG is not built"
fi

# Window of Quillon on the display: its id, or nothing.
quillon_window() { xdotool search --name '^Velmora Quillon Pro$' 2>/dev/null | head -n1; }
wait_window() {  # -> yes when Quillon's window is there within 60 s
  for _ in $(seq 120); do
    [ -n "$(quillon_window)" ] && { echo yes; return; }
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && { echo "no (ended)"; return; }
    sleep 0.5
  done
  echo no
}
wait_gone() {  # -> yes when no Quillon window is left within 30 s
  for _ in $(seq 60); do
    [ -z "$(quillon_window)" ] && { echo yes; return; }
    sleep 0.5
  done
  echo no
}
reap_quillon() {  # the started Quillon must have ended; if not, it is ended here
  [ -z "$APP_PID" ] && return
  for _ in $(seq 20); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.5; done
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  APP_PID=""
}
start_quillon() {  # windows path of Quillon.exe
  wine "$1" >/dev/null 2>&1 &
  APP_PID=$!
}
close_quillon() {  # asks Quillon to close (WM_CLOSE to its windows); its exit code -> CLOSE_RC
  wine taskkill /IM Quillon.exe >/dev/null 2>&1
  CLOSE_RC=timeout
  for _ in $(seq 60); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then wait "$APP_PID"; CLOSE_RC=$?; break; fi
    sleep 0.5
  done
  APP_PID=""
}

# ---- (1) the portable zip, unpacked into a fresh folder with a blank in its name ----------------
P="$C/Portable Programme"
mkdir -p "$P"
unzip -q "$D1/Quillon-$V1-win64.zip" -d "$P"
PQ="$P/Quillon-$V1-win64"
check "zip: tour and help beside Quillon.exe" "yes yes yes" \
  "$(yes_no test -s "$PQ/Tutor.ini") $(yes_no test -s "$PQ/help/einstellungen.html") $(yes_no test -s "$PQ/Quillon.exe")"
start_quillon "C:\\Portable Programme\\Quillon-$V1-win64\\Quillon.exe"
check "zip: Quillon.exe opens its window" "yes" "$(wait_window)"
close_quillon
check "zip: Quillon.exe closes and exits with 0" "0" "$CLOSE_RC"

# ---- (2) the installer -----------------------------------------------------------------------------
INST="$C/Program Files/Velmora/Quillon"
MENU="$C/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora Quillon Pro.lnk"
KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon'
task_there() { yes_no test -n "$(find "$C/windows/system32" -maxdepth 2 -ipath '*/tasks/VelmoraQuillon1' 2>/dev/null)"; }
regval() {  # value name -> its data, or nothing
  wine reg query "$KEY" /v "$1" /reg:64 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}

wine "$D1/Quillon-$V1-setup.exe" /S
check "setup $V1 /S exit code" "0" "$?"
check "installed files" "yes yes yes yes yes yes" \
  "$(for f in Quillon.exe Hooklet.dll Tutor.ini help/einstellungen.html Quillon.install.ini Uninstall.exe; do yes_no test -s "$INST/$f"; done | tr '\n' ' ' | sed 's/ $//')"
check "installed Quillon.exe is the zip's" "yes" "$(yes_no cmp -s "$INST/Quillon.exe" "$PQ/Quillon.exe")"
check "Start-menu shortcut" "yes" "$(yes_no test -s "$MENU")"
check "no desktop shortcut unless chosen" "no" "$(yes_no test -e "$C/users/Public/Desktop/Velmora Quillon Pro.lnk")"
check "uninstall entry" "Velmora Quillon Pro|$V1|Velmora|\"C:\\Program Files\\Velmora\\Quillon\\Uninstall.exe\" /S" \
  "$(regval DisplayName)|$(regval DisplayVersion)|$(regval Publisher)|$(regval QuietUninstallString)"
size="$(( $(regval EstimatedSize) + 0 ))"  # REG_DWORD: 0x...
files="$(du -sk "$INST" 2>/dev/null | cut -f1)"
check "EstimatedSize in KiB near the files' size" "yes" "$(yes_no test "$size" -ge $(( ${files:-0} * 8 / 10 )) -a "$size" -le $(( ${files:-0} * 12 / 10 + 8 )) -a "$size" -gt 0)"

start_quillon 'C:\Program Files\Velmora\Quillon\Quillon.exe'
check "installed Quillon.exe opens its window" "yes" "$(wait_window)"
close_quillon
check "installed Quillon.exe closes and exits with 0" "0" "$CLOSE_RC"

# What the user and the administrator leave behind: settings, a logon task, a configured ini.
DATA="$(ls -d "$C/users/"*/AppData/Roaming 2>/dev/null | head -n1)/Velmora Quillon${V1%%.*}"
mkdir -p "$DATA"
echo keep >"$DATA/Mine.lst"
sed -i 's|^ControlFileUrl=.*|ControlFileUrl=https://u.example/quillon1/quillon.inf\r|' "$INST/Quillon.install.ini"
cat >"$W/task.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>
  <Actions Context="Author"><Exec><Command>C:\Program Files\Velmora\Quillon\Quillon.exe</Command></Exec></Actions>
</Task>
EOF
wine schtasks /create /tn VelmoraQuillon1 /xml "$(winepath -w "$W/task.xml")" >/dev/null 2>&1
check "logon task made for the uninstall test" "yes" "$(task_there)"

# The newer release over the older one, while the older one runs.
start_quillon 'C:\Program Files\Velmora\Quillon\Quillon.exe'
check "$V1 runs before the upgrade" "yes" "$(wait_window)"
wine "$D2/Quillon-$V2-setup.exe" /S
check "setup $V2 /S exit code" "0" "$?"
check "upgrade ended the running Quillon" "yes" "$(wait_gone)"
reap_quillon
unzip -q -o "$D2/Quillon-$V2-win64.zip" -d "$W/v2"
check "upgrade replaced Quillon.exe and Hooklet.dll" "yes yes" \
  "$(yes_no cmp -s "$INST/Quillon.exe" "$W/v2/Quillon-$V2-win64/Quillon.exe") $(yes_no cmp -s "$INST/Hooklet.dll" "$W/v2/Quillon-$V2-win64/Hooklet.dll")"
check "upgrade: DisplayVersion" "$V2" "$(regval DisplayVersion)"
check "upgrade kept the administrator's Quillon.install.ini" "1" "$(grep -c '^ControlFileUrl=https://u.example/quillon1/quillon.inf' "$INST/Quillon.install.ini")"
check "one uninstall entry, one shortcut" "1 1" \
  "$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /reg:64 2>/dev/null | tr -d '\r' | grep -ic 'Uninstall\\Quillon$') $(ls "$C/ProgramData/Microsoft/Windows/Start Menu/Programs/" | grep -c 'Quillon')"

# The silent uninstall while Quillon runs.
start_quillon 'C:\Program Files\Velmora\Quillon\Quillon.exe'
check "$V2 runs before the uninstall" "yes" "$(wait_window)"
wine 'C:\Program Files\Velmora\Quillon\Uninstall.exe' /S  # the QuietUninstallString checked above
# The uninstaller copies itself to %TEMP% and goes on from there: wait for it to finish.
for _ in $(seq 120); do
  [ ! -e "$INST" ] && [ -z "$(regval DisplayName)" ] && break
  sleep 0.5
done
check "uninstall ended the running Quillon" "yes" "$(wait_gone)"
reap_quillon
check "uninstall removed the program folder" "no" "$(yes_no test -e "$INST")"
check "uninstall removed the Velmora folder" "no" "$(yes_no test -e "$C/Program Files/Velmora")"
check "uninstall removed the shortcut" "no" "$(yes_no test -e "$MENU")"
check "uninstall removed the entry" "" "$(regval DisplayName)"
check "uninstall removed the logon task" "no" "$(task_there)"
check "uninstall kept the user data" "keep" "$(cat "$DATA/Mine.lst" 2>/dev/null)"

finish
