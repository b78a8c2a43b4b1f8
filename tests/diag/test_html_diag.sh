#!/usr/bin/env bash
# Black-box checks of "quillon-diag html" and "quillon-diag plain".
# Usage: test_html_diag.sh "COMMAND" (e.g. "wine quillon-diag.exe"). Ends with "N passed, N failed".
set -u
DIAG="$1"
pass=0
fail=0

check() {  # name expected actual
  if [ "$2" == "$3" ]; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}
run() { printf '%s' "$2" | $DIAG "$1" 2>/dev/null | tr -d '\r'; }

check "html element with own text" \
  '{"valid":true,"tree":{"tag":"HTML","text":"","attrs":{},"children":[{"tag":"B","text":"a","attrs":{},"children":[]}]}}' \
  "$(run html '<b>a</b>')"
check "html text nodes and attributes" \
  '{"valid":true,"tree":{"tag":"HTML","text":"","attrs":{},"children":[{"tag":"","text":"x ","attrs":{},"children":[]},{"tag":"A","text":"l","attrs":{"href":"p&q"},"children":[]}]}}' \
  "$(run html 'x <a href="p&amp;q">l</a>')"
check "html left open is invalid" \
  '{"valid":false,"tree":{"tag":"HTML","text":"","attrs":{},"children":[{"tag":"","text":"abc","attrs":{},"children":[]}]}}' \
  "$(run html 'abc<b>def')"
check "html entities" '{"valid":true,"tree":{"tag":"HTML","text":"A&#x41;&AMP;","attrs":{},"children":[]}}' \
  "$(run html '&#65;&#x41;&AMP;')"
check "html umlaut" '{"valid":true,"tree":{"tag":"HTML","text":"Höchste","attrs":{},"children":[]}}' "$(run html 'Höchste')"
out="$(head -c 1048576 /dev/zero | tr '\0' '<' | $DIAG html 2>/dev/null | tr -d '\r' | head -c 20)"
check "html 1 MB of <" '{"valid":false,"tree' "$out"

check "plain" "$(printf 'Höchste:\r\nApp & <x>')" "$(printf '<b>Höchste</b>:<BR/><a href="1">App</a> &amp; &lt;x&gt; ' | $DIAG plain 2>/dev/null | head -c 100)"
$DIAG html extra </dev/null >/dev/null 2>&1; check "html with an argument exits 2" "2" "$?"

echo "$pass passed, $fail failed"
[ "$fail" -eq 0 ]
