#!/usr/bin/env bash
# The line-by-line checker against streaming schema validation on the same
# document: `varno check` with all nine checks, then `xmllint --stream --schema`
# with our schema of the 1.0.1.x structure, on a generated 1.0.1.1 document of N
# ledger items (default 1,000,000). Each is run RUNS times (default 3), in turn;
# the fastest run of each counts, so that other load on the machine disturbs
# the comparison less.
# Usage: bench/check.sh [build-dir]   (N=... RUNS=... to change)
# Targets: the full check in at most 0.41x the time of xmllint; peak memory at
# most 0.25x the document's size (the checker reads the document from the file
# for every check instead of holding it).
set -euo pipefail
BUILD=${1:-build/release}
N=${N:-1000000}
RUNS=${RUNS:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
OUT="$ROOT/build/bench"
mkdir -p "$OUT"
SCHEMA="$ROOT/src/checker/1010_Sema.xsd"
GEN="$BUILD/varno-gen"
[ -x "$GEN" ] || GEN="$BUILD/tools/varno-gen"

DOC="$OUT/check_1011_${N}.xml"
if [ ! -f "$DOC" ]; then
  echo "Writing $DOC ..."
  "$GEN" --version 1.0.1.1 --items "$N" --out "$DOC" >/dev/null
fi
BYTES=$(stat -c %s "$DOC")
LINES=$(wc -l <"$DOC")
echo "document: $DOC, $BYTES bytes, $LINES lines"

# "<wall seconds> <user+sys seconds> <peak RSS kB>" of one timed command.
measure() {
  local log="$1"
  shift
  /usr/bin/time -v "$@" >/dev/null 2>"$log" || true
  awk -F': ' '
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + t[i] }
    /User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident/ { m = $2 }
    END { printf "%.2f %.2f %d\n", w, u + s, m }' "$log"
}

best_check="" best_lint=""
for run in $(seq "$RUNS"); do
  c=$(measure "$OUT/check.time" "$BUILD/varno" check "$DOC")
  if ! grep -q '^0 hiba$' "$OUT/check.time"; then
    echo "varno check did not report 0 errors:"; grep -v '^\s' "$OUT/check.time" | tail -3; exit 1
  fi
  l=$(measure "$OUT/xmllint.time" xmllint --stream --noout --schema "$SCHEMA" "$DOC")
  if ! grep -q 'validates$' "$OUT/xmllint.time"; then
    echo "xmllint did not validate the document:"; grep -v '^\s' "$OUT/xmllint.time" | tail -3; exit 1
  fi
  echo "$c $l" | awk -v r="$run" '{ printf "run %s: varno check %s s wall, %s s cpu; xmllint %s s wall, %s s cpu\n", r, $1, $2, $4, $5 }'
  if [ -z "$best_check" ] || awk -v a="${c%% *}" -v b="${best_check%% *}" 'BEGIN { exit !(a < b) }'; then best_check=$c; fi
  if [ -z "$best_lint" ] || awk -v a="${l%% *}" -v b="${best_lint%% *}" 'BEGIN { exit !(a < b) }'; then best_lint=$l; fi
done

read -r cw cc cm <<<"$best_check"
read -r lw lc lm <<<"$best_lint"
awk -v cw="$cw" -v cc="$cc" -v cm="$cm" -v lw="$lw" -v lc="$lc" -v lm="$lm" -v bytes="$BYTES" -v lines="$LINES" '
  function rate(x) { return x > 0 ? lines / x : 0 }
  BEGIN {
    printf "varno check (all checks): %6.2f s wall, %6.2f s cpu, %.0f lines/s, peak RSS %d MB (%.2fx the document)\n",
           cw, cc, rate(cw), cm / 1024, cm * 1024 / bytes
    printf "xmllint --stream --schema: %6.2f s wall, %6.2f s cpu, %.0f lines/s, peak RSS %d MB\n",
           lw, lc, rate(lw), lm / 1024
    printf "ratio varno check / xmllint: %.2fx wall, %.2fx cpu (target <= 0.41x)\n", cw / lw, (lc > 0 ? cc / lc : 0)
    ok = (cw / lw <= 0.41) && (cm * 1024 <= 0.25 * bytes)
    print ok ? "targets met" : "TARGETS MISSED"
  }'
