#!/usr/bin/env bash
# Black-box checks of quillon-diag. Usage: test_diag.sh "COMMAND" (e.g. "wine quillon-diag.exe").
# Ends with "N passed, N failed".
set -u
DIAG="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
DATA="$HERE/../data/lists"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
pass=0
fail=0

# Native tools take POSIX paths; under Wine a POSIX path is reachable through the Z: drive.
winpath() { if [[ "$DIAG" == wine* ]]; then echo "Z:${1//\//\\}"; else echo "$1"; fi; }

check() {  # name expected actual
  if [ "$2" == "$3" ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}

run() { $DIAG "$@" 2>"$TMP/err" | tr -d '\r'; return "${PIPESTATUS[0]}"; }

check "format-size comma" "953,67 MB" "$(run format-size 1000000000 --decimal ,)"
check "format-size point" "0.98 KB" "$(run format-size 1000 --decimal .)"
check "format-size negative" "-5,00 B" "$(run format-size -5 --decimal ,)"
run format-size abc >/dev/null; check "format-size non-number exit" "2" "$?"
run no-such-command >/dev/null; check "unknown command exit" "2" "$?"

out="$(run list-file "$(winpath "$DATA/protect_pab.vlmo")")"
check "list-file json" '{"cells":[["# ","Name"],["1","C:\\Program Files\\Mozilla Firefox\\firefox.exe"],["2","C:\\Spiele\\Größe; mit Komma, und Leerzeichen.exe"]],"cols":2,"rows":3,"widths":[40,400]}' "$out"

for f in corrupt_zero corrupt_huge corrupt_text empty; do
  p="$(winpath "$DATA/$f.vlmo")"
  run list-file "$p" >/dev/null; rc=$?
  check "$f exit" "1" "$rc"
  check "$f message" "File contains no data or corrupt file $p" "$(tr -d '\r' <"$TMP/err")"
done

TOUR="$HERE/../data/tour"
check "tour json" '{"Home":[{"header":"Optimieren","hint":"<b>Größer</b> \"Platz\"","control":"amtOptimize","pos":"pdBottomRight","command":"go"}],"Virus":[{"header":"","hint":"","control":"btnCloseVirus","pos":"pdTopCenter","command":""}],"SettingsOptions":[],"SettingsLists":[]}' \
  "$(run tour "$(winpath "$TOUR/small.ini")")"
check "tour missing file" '{"Home":[],"Virus":[],"SettingsOptions":[],"SettingsLists":[]}' "$(run tour "$(winpath "$TOUR/none.ini")")"
run tour >/dev/null; check "tour without a file exits 2" "2" "$?"
run tour a b >/dev/null; check "tour with two files exits 2" "2" "$?"

out="$(run list-file "$(winpath "$DATA/odd_body.vlmo")")"
check "odd body skips bad lines, later line wins" '{"cells":[["# ","Name"],["","second"],["2","C:\\x.exe"]],"cols":2,"rows":3,"widths":[64,300]}' "$out"

run list-file-roundtrip "$(winpath "$DATA/protect_pab.vlmo")" "$(winpath "$TMP/out.vlmo")" >/dev/null
check "roundtrip exit" "0" "$?"
if cmp -s "$DATA/protect_pab.vlmo" "$TMP/out.vlmo"; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL roundtrip not byte for byte"; fi
# A special file as the output is left alone (a pipe here; Linux only).
if [[ "$DIAG" != wine* ]]; then
  mkfifo "$TMP/pipe"
  run list-file-roundtrip "$DATA/protect_pab.vlmo" "$TMP/pipe" >/dev/null; rc=$?
  check "roundtrip onto a pipe exit" "1" "$rc"
  if [ -p "$TMP/pipe" ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL the pipe was replaced"; fi
fi
run list-file >/dev/null; rc=$?
check "list-file without a path exits 2" "2" "$rc"
check "list-file without a path says how" "usage: quillon-diag list-file PATH" "$(tr -d '\r' <"$TMP/err")"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
