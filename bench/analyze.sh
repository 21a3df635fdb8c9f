#!/usr/bin/env bash
# Audit analyses: on a generated "1.0.1.1" document of 1,000,000 ledger items, after
# the load, the analyses alone (trial balance, the summaries and strata, the digit
# tests, every journal-entry test, the roll-forward, with the document's own trial
# balance as last year's) are timed and their memory measured against the loaded
# tables; then, for information, each of them on its own, the account ledger of the
# busiest account, the report workbook, and the whole `varno analyze` run.
#
# Targets: all analyses together in at most 2 s (wall); the memory they add (peak
# resident size during them above the size before them) at most 15 % of the
# loaded tables. The analyses run on one thread, so on a busy machine their wall
# time exceeds their CPU time, which is printed beside it.
#
# Usage: bench/analyze.sh [build-dir]
#   ITEMS=... resizes; KEEP=1 keeps the document in build/bench/analyze for the next run.
set -euo pipefail
BUILD=$(cd "${1:-build/release}" && pwd)
ITEMS=${ITEMS:-1000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH="$BUILD/varno-analyze-bench"
VARNO="$BUILD/varno"
GEN="$BUILD/varno-gen"
for exe in "$BENCH" "$VARNO" "$GEN"; do
  [ -x "$exe" ] || { echo "missing $exe: build the release first (make release)" >&2; exit 2; }
done
OUT="$ROOT/build/bench/analyze"
mkdir -p "$OUT"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$OUT"' EXIT

DOC="$OUT/analyze_1011_${ITEMS}.xml"
[ -f "$DOC" ] || "$GEN" --version 1.0.1.1 --items "$ITEMS" --long-decimals --out "$DOC" >/dev/null

"$BENCH" "$DOC" --report "$OUT/bench.xlsx" >"$OUT/bench.out" 2>"$OUT/bench.err" || {
  echo "failed: $BENCH" >&2; tail -5 "$OUT/bench.err" >&2; exit 2; }
value() { sed -n "s/^$1=//p" "$OUT/bench.out"; }
TABLES=$(value tables_kb) EXTRA=$(value analyses_extra_kb) SECONDS_=$(value analyses_s)

/usr/bin/time -v "$VARNO" analyze "$DOC" -o "$OUT/cli.xlsx" --force >/dev/null 2>"$OUT/cli.time" || {
  echo "failed: varno analyze" >&2; tail -5 "$OUT/cli.time" >&2; exit 2; }
CLI_WALL=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$OUT/cli.time")
CLI_RSS=$(awk -F': ' '/Maximum resident/ {print $2}' "$OUT/cli.time")

echo "1.0.1.1: $(value items) items; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v t="$TABLES" -v s="$(value rss_start_kb)" 'BEGIN {printf "  loaded tables        %7.1f MiB (resident size after the load minus the %.1f MiB before it)\n", t / 1024, s / 1024}'
awk -v w="$SECONDS_" -v c="$(value analyses_cpu_s)" -v n="$(value items)" \
  'BEGIN {printf "  analyses             %7.3f s wall  %7.3f s cpu  %9.0f items/s\n", w, c, n / w}'
awk -v e="$EXTRA" -v r="$(value retained_kb)" -v t="$TABLES" \
  'BEGIN {printf "  analyses memory      %7.1f MiB peak above the loaded state (%.1f %% of the tables), %.1f MiB kept in the results\n", e / 1024, 100 * e / t, r / 1024}'
sed -n 's/^phase_\([a-z_]*\)_s=\([0-9.]*\) cpu=\([0-9.]*\)/\1 \2 \3/p' "$OUT/bench.out" |
  awk '{printf "    %-22s %7.3f s wall  %7.3f s cpu\n", $1, $2, $3}'
awk -v w="$(value ledger_s)" -v c="$(value ledger_cpu_s)" -v n="$(value ledger_lines)" \
  'BEGIN {printf "  account ledger       %7.3f s wall  %7.3f s cpu  (%d lines, the busiest account)\n", w, c, n}'
awk -v w="$(value report_s)" -v c="$(value report_cpu_s)" -v b="$(stat -c %s "$OUT/bench.xlsx")" \
  'BEGIN {printf "  report workbook      %7.3f s wall  %7.3f s cpu  (%.1f MiB)\n", w, c, b / 1048576}'
awk -v w="$CLI_WALL" -v r="$CLI_RSS" 'BEGIN {printf "  varno analyze        %7.2f s wall, peak RSS %d MiB (load, analyses, report)\n", w, r / 1024}'

missed=0
if awk -v s="$SECONDS_" 'BEGIN {exit !(s <= 2)}'; then
  echo "  target met: all analyses within 2 s"
else
  echo "  TARGET MISSED: the analyses took more than 2 s"
  missed=1
fi
if [ $((EXTRA * 100)) -le $((TABLES * 15)) ]; then
  echo "  target met: the analyses add at most 15 % of the loaded tables"
else
  echo "  TARGET MISSED: the analyses add more than 15 % of the loaded tables"
  missed=1
fi
exit $missed
