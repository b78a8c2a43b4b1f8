#!/usr/bin/env bash
# Black-box checks of "quillon-diag snapshot" (Windows build, under Wine).
# Usage: test_snapshot.sh "COMMAND" (e.g. "wine quillon-diag.exe"). Ends with "N passed, N failed".
set -u
DIAG="$1"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
pass=0
fail=0

check() {  # name expected actual
  if [ "$2" == "$3" ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}

run() { $DIAG "$@" 2>"$TMP/err" | tr -d '\r'; return "${PIPESTATUS[0]}"; }

run snapshot --interval 200 >"$TMP/out"; check "snapshot exit" "0" "$?"

# Structure of the output, checked line by line.
python3 - "$TMP/out" >"$TMP/verdict" 2>&1 <<'PY'
import json, sys
lines = [l for l in open(sys.argv[1], encoding="utf-8").read().split("\n") if l]
problems = []
try:
    objs = [json.loads(l, object_pairs_hook=lambda p: p) for l in lines]
except ValueError as e:
    print("not JSON: %s" % e); sys.exit(0)
keys = ["pid", "name", "image", "cmdline", "ws", "cpu", "suspended", "system", "description", "product", "icon", "priority"]
records, tail = objs[:-2], objs[-2:]
if not records: problems.append("no process records")
for r in records:
    if [k for k, _ in r] != keys: problems.append("keys %s" % [k for k, _ in r]); break
    d = dict(r)
    if not (0 <= d["cpu"] <= 100): problems.append("cpu %s" % d["cpu"])
    if d["priority"] not in range(7): problems.append("priority %s" % d["priority"])
    if d["ws"] < 0: problems.append("ws %s" % d["ws"])
me = [dict(r) for r in records if dict(r)["image"].lower().endswith("quillon-diag.exe")]
if len(me) != 1: problems.append("the diag process itself is not listed once")
elif "snapshot --interval 200" not in me[0]["cmdline"] or me[0]["ws"] <= 0 or me[0]["priority"] != 3:
    problems.append("own record %s" % me[0])
sysl = dict(tail[0]) if len(tail) == 2 else {}
if [k for k, _ in tail[0]] != ["sys"]: problems.append("sys line %s" % tail[0])
else:
    s = dict(sysl["sys"])
    if [k for k, _ in sysl["sys"]] != ["cpu", "free", "total"] or not (0 < s["free"] <= s["total"]) or not (0 <= s["cpu"] <= 100):
        problems.append("sys %s" % s)
if [k for k, _ in tail[1]] != ["perf"]: problems.append("perf line %s" % tail[1])
else:
    p = dict(dict(tail[1])["perf"])
    if p["path"] != "\\Processor(*)\\% Processor Time": problems.append("path %s" % p["path"])
    if len(p["instances"]) < 2 or p["instances"][-1] != "_Total" or len(p["values"]) != len(p["instances"]):
        problems.append("instances %s values %s" % (p["instances"], p["values"]))
    if any(not (0 <= v <= 100) for v in p["values"]): problems.append("values %s" % p["values"])
print("ok" if not problems else "; ".join(problems))
PY
check "snapshot output" "ok" "$(cat "$TMP/verdict")"

for bad in "--interval" "--interval 5" "--interval abc" "--interval 200 extra" "--bogus"; do
  run snapshot $bad >/dev/null; rc=$?
  check "snapshot $bad exit" "2" "$rc"
  check "snapshot $bad message" "snapshot: --interval MS must be a whole number from 10 to 600000
usage: quillon-diag snapshot [--interval MS]" "$(tr -d '\r' <"$TMP/err")"
done

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
