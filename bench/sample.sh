#!/usr/bin/env bash
# Audit sampling: on a generated "1.0.1.1" document of 1,000,000 ledger items,
# after the load and the join, the population, the planning (materiality 1 %,
# expected 0.25 %, Poisson) and the selection are timed together; then the
# workpaper of a 500-point sample, and `varno evaluate` of that workpaper once
# openpyxl has filled it in; for information the whole `varno sample` run.
#
# Targets: plan and select (population included) at most 0.3 s after the load;
# the workpaper of 500 rows at most 0.2 s. Both run on one thread, so on a busy
# machine their wall time exceeds their CPU time, which is printed beside it.
#
# Usage: bench/sample.sh [build-dir]
#   ITEMS=... resizes; KEEP=1 keeps the document in build/bench/sample for the next run.
set -euo pipefail
BUILD=$(cd "${1:-build/release}" && pwd)
ITEMS=${ITEMS:-1000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH="$BUILD/varno-sample-bench"
VARNO="$BUILD/varno"
GEN="$BUILD/varno-gen"
for exe in "$BENCH" "$VARNO" "$GEN"; do
  [ -x "$exe" ] || { echo "missing $exe: build the release first (make release)" >&2; exit 2; }
done
OUT="$ROOT/build/bench/sample"
mkdir -p "$OUT"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$OUT"' EXIT

DOC="$OUT/sample_1011_${ITEMS}.xml"
[ -f "$DOC" ] || "$GEN" --version 1.0.1.1 --items "$ITEMS" --out "$DOC" >/dev/null

"$BENCH" "$DOC" "$OUT/bench.xlsx" --points 500 >"$OUT/bench.out" 2>"$OUT/bench.err" || {
  echo "failed: $BENCH" >&2; tail -5 "$OUT/bench.err" >&2; exit 2; }
value() { sed -n "s/^$1=//p" "$OUT/bench.out"; }

# The workpaper filled in as an auditor would, every audited value as booked.
/usr/bin/python3 - "$OUT/bench.xlsx" "$OUT/filled.xlsx" <<'PY'
import sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Minta"]
head = [c.value for c in ws[1]]
book, audited = head.index("Könyv szerinti érték") + 1, head.index("Auditált érték") + 1
for r in range(2, ws.max_row + 1):
    ws.cell(r, audited).value = ws.cell(r, book).value
wb.save(sys.argv[2])
PY
seconds() { awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$1"; }
/usr/bin/time -v "$VARNO" evaluate "$OUT/filled.xlsx" >/dev/null 2>"$OUT/evaluate.time" || {
  echo "failed: varno evaluate" >&2; tail -5 "$OUT/evaluate.time" >&2; exit 2; }
/usr/bin/time -v "$VARNO" sample "$DOC" -o "$OUT/cli.xlsx" --materiality-fraction 0.01 --expected 0.0025 \
  --seed 20240531 --force >/dev/null 2>"$OUT/cli.time" || {
  echo "failed: varno sample" >&2; tail -5 "$OUT/cli.time" >&2; exit 2; }

echo "1.0.1.1: $(value items) items on $(nproc) cores (load average $(cut -d' ' -f1-3 /proc/loadavg))"
awk -v l="$(value load_s)" -v j="$(value join_s)" 'BEGIN {printf "  load, join           %7.3f s, %.3f s\n", l, j}'
awk -v w="$(value plan_select_s)" -v c="$(value plan_select_cpu_s)" -v n="$(value items)" -v p="$(value population_s)" \
  -v pl="$(value plan_s)" -v s="$(value select_s)" -v k="$(value planned_n)" \
  'BEGIN {printf "  plan and select      %7.3f s wall  %7.3f s cpu  %9.0f items/s (population %.3f, plan %.3f for n = %d, select %.3f)\n", w, c, n / w, p, pl, k, s}'
awk -v w="$(value workpaper_s)" -v c="$(value workpaper_cpu_s)" -v r="$(value selected)" \
  'BEGIN {printf "  workpaper            %7.3f s wall  %7.3f s cpu  (%d rows)\n", w, c, r}'
awk -v e="$(value peak_extra_kb)" 'BEGIN {printf "  sampling memory      %7.1f MiB peak above the loaded and joined state\n", e / 1024}'
awk -v w="$(seconds "$OUT/evaluate.time")" -v r="$(awk -F': ' '/Maximum resident/ {print $2}' "$OUT/evaluate.time")" \
  'BEGIN {printf "  varno evaluate       %7.2f s wall, peak RSS %d MiB (the filled workpaper)\n", w, r / 1024}'
awk -v w="$(seconds "$OUT/cli.time")" -v r="$(awk -F': ' '/Maximum resident/ {print $2}' "$OUT/cli.time")" \
  'BEGIN {printf "  varno sample         %7.2f s wall, peak RSS %d MiB (load, join, sample, workpaper)\n", w, r / 1024}'

missed=0
if awk -v s="$(value plan_select_s)" 'BEGIN {exit !(s <= 0.3)}'; then
  echo "  target met: plan and select within 0.3 s"
else
  echo "  TARGET MISSED: plan and select took more than 0.3 s"
  missed=1
fi
if awk -v s="$(value workpaper_s)" 'BEGIN {exit !(s <= 0.2)}'; then
  echo "  target met: the workpaper of $(value selected) rows within 0.2 s"
else
  echo "  TARGET MISSED: the workpaper took more than 0.2 s"
  missed=1
fi
exit $missed
