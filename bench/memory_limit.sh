#!/usr/bin/env bash
# The .xlsx export under an address-space limit (prlimit --as): the 40-item sample
# and a generated 200,000-item document RUNS times each (default 20) under LIMIT
# bytes (default 300,000,000), every run must end with the workbook written and
# read back by openpyxl; then the smallest limit (to 5 MB) under which the export
# of a generated 1,000,000-item document succeeds, found by bisection, with the
# same for the .xls export and the load alone beside it.
#
# Usage: bench/memory_limit.sh [build-dir]   (RUNS=... LIMIT=... BIG=0 skips the bisection)
set -euo pipefail
BUILD=$(cd "${1:-build/release}" && pwd)
RUNS=${RUNS:-20}
LIMIT=${LIMIT:-300000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
VARNO="$BUILD/varno"
GEN="$BUILD/varno-gen"
for exe in "$VARNO" "$GEN"; do
  [ -x "$exe" ] || { echo "missing $exe: build the release first (make release)" >&2; exit 2; }
done
OUT="$ROOT/build/bench/memory_limit"
mkdir -p "$OUT"
trap 'rm -rf "$OUT"' EXIT
"$GEN" --version 1.0.1.1 --items 200000 --out "$OUT/d200k.xml" >/dev/null
echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

missed=0
for doc in "$ROOT/samples/minta_1011.xml" "$OUT/d200k.xml"; do
  ok=0
  for ((i = 1; i <= RUNS; i++)); do
    rm -f "$OUT/out.xlsx"
    if prlimit --as="$LIMIT" "$VARNO" export "$doc" -o "$OUT/out.xlsx" >/dev/null 2>"$OUT/err" &&
       /usr/bin/python3 -c "import openpyxl, sys; openpyxl.load_workbook(sys.argv[1], read_only=True)" "$OUT/out.xlsx"; then
      ok=$((ok + 1))
    else
      echo "  run $i failed: $(tail -1 "$OUT/err")"
    fi
  done
  echo "$(basename "$doc") under --as=$LIMIT: $ok of $RUNS exports written"
  [ "$ok" = "$RUNS" ] || missed=1
done

# smallest LOW..HIGH limit (bytes) under which COMMAND... succeeds, to 5 MB.
smallest() {
  local low=$1 high=$2
  shift 2
  while [ $((high - low)) -gt 5000000 ]; do
    local mid=$(((low + high) / 2))
    if prlimit --as="$mid" "$@" >/dev/null 2>&1; then high=$mid; else low=$mid; fi
  done
  echo "$high"
}
if [ "${BIG:-1}" != 0 ]; then
  "$GEN" --version 1.0.1.1 --items 1000000 --out "$OUT/d1m.xml" >/dev/null
  echo "1,000,000 items ($(($(stat -c %s "$OUT/d1m.xml") / 1048576)) MiB), the least address space that works:"
  echo "  varno load           $(($(smallest 50000000 4000000000 "$VARNO" load "$OUT/d1m.xml") / 1000000)) MB"
  echo "  varno export .xls    $(($(smallest 50000000 4000000000 "$VARNO" export "$OUT/d1m.xml" -o "$OUT/big.xls" --force) / 1000000)) MB"
  echo "  varno export .xlsx   $(($(smallest 50000000 4000000000 "$VARNO" export "$OUT/d1m.xml" -o "$OUT/big.xlsx" --force) / 1000000)) MB"
fi
exit $missed
