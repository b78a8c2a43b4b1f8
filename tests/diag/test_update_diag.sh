#!/usr/bin/env bash
# Black-box checks of "quillon-diag update-check" against a loopback HTTP server this script starts
# and stops (python3 http.server on 127.0.0.1, a free port).
# Usage: test_update_diag.sh "COMMAND" (e.g. "wine quillon-diag.exe"; a native quillon-diag only
# has to refuse with exit 2). Ends with "N passed, N failed".
set -u
DIAG="$1"
pass=0
fail=0

check() {  # name expected actual
  if [ "$2" == "$3" ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}

$DIAG update-check >/dev/null 2>&1; check "no arguments exit 2" "2" "$?"
$DIAG update-check --url >/dev/null 2>&1; check "--url without value exit 2" "2" "$?"
$DIAG update-check --url http://127.0.0.1:1/x --current 1.x >/dev/null 2>&1; check "bad --current exit 2" "2" "$?"
$DIAG update-check --url http://127.0.0.1:1/x --extra >/dev/null 2>&1; check "unknown argument exit 2" "2" "$?"
usage="$($DIAG update-check 2>&1 >/dev/null | tr -d '\r' | grep -c 'usage: quillon-diag update-check --url URL')"
check "usage on stderr" "1" "$usage"

case "$DIAG" in
  *.exe*) ;;
  *)
    $DIAG update-check --url http://127.0.0.1:1/x >/dev/null 2>&1; check "native build: only on Windows" "2" "$?"
    echo "$pass passed, $fail failed"
    [ "$fail" -eq 0 ]
    exit
    ;;
esac

WORK="$(mktemp -d)"
SHA=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
printf '[Update]\r\nSignature=Quillon\r\nVersion=1.0.0.2\r\nDate=15/12/2026\r\nTime=09:30\r\nFile=https://u.example/QuillonSetup.exe\r\nSHA256=%s\r\nSize=1048576\r\nWhatsNew=Neu\\nmehr\r\n' "$SHA" >"$WORK/quillon.inf"
printf '<html>captive portal</html>' >"$WORK/portal.inf"
python3 -c '
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=sys.argv[1]))
open(sys.argv[2], "w").write(str(s.server_address[1]))
s.serve_forever()' "$WORK" "$WORK/port" &
SERVER=$!
for _ in $(seq 50); do [ -s "$WORK/port" ] && break; sleep 0.1; done
PORT="$(cat "$WORK/port" 2>/dev/null)"
U="http://127.0.0.1:$PORT"

run() { $DIAG update-check "$@" 2>/dev/null | tr -d '\r'; }
FIELDS="\"version\":\"1.0.0.2\",\"date\":\"15/12/2026\",\"time\":\"09:30\",\"file\":\"https://u.example/QuillonSetup.exe\",\"size\":1048576,\"sha256\":\"$SHA\""
EMPTY='"version":"","date":"","time":"","file":"","size":0,"sha256":""'
check "new version" "{\"outcome\":\"new\",$FIELDS}" "$(run --url "$U/quillon.inf" --current 1.0.0.1)"
check "same version" "{\"outcome\":\"none\",$FIELDS}" "$(run --url "$U/quillon.inf" --current 1.0.0.2)"
check "older on the server" "{\"outcome\":\"none\",$FIELDS}" "$(run --current 2 --url "$U/quillon.inf")"
check "404 is broken" "{\"outcome\":\"broken\",$EMPTY}" "$(run --url "$U/missing.inf" --current 1.0.0.1)"
check "no control file is broken" "{\"outcome\":\"broken\",$EMPTY}" "$(run --url "$U/portal.inf" --current 1.0.0.1)"
check "plain http off the loopback" "{\"outcome\":\"cannot-connect\",$EMPTY}" \
  "$(run --url "http://update.example/quillon.inf" --current 1.0.0.1)"
$DIAG update-check --url "$U/missing.inf" --current 1 >/dev/null 2>&1; check "exit 0 for an outcome" "0" "$?"
# Without --current the version of Quillon.exe beside the tool counts (none when there is none).
EXE_DIR="$(dirname "$(echo "$DIAG" | awk '{print $NF}')")"
if [ -f "$EXE_DIR/Quillon.exe" ]; then
  check "default current is the program's version" "{\"outcome\":\"new\",$FIELDS}" "$(run --url "$U/quillon.inf")"
fi

kill "$SERVER"
wait "$SERVER" 2>/dev/null
check "server gone: cannot connect" "{\"outcome\":\"cannot-connect\",$EMPTY}" "$(run --url "$U/quillon.inf" --current 1.0.0.1)"
rm -rf "$WORK"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
