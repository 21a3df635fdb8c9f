#!/usr/bin/env bash
# Join and export: 1,000,000 ledger items to .xlsx and 200,000 to .xls (a "1.0.1.1"
# flat item table, synthetic data filled in memory), timed with /usr/bin/time -v,
# next to a bare C program that writes the same rows and mix of cells with
# libxlsxwriter in constant-memory mode.
#
# Targets: the .xlsx export within 1.3x of the bare writer; the .xls export at least
# as fast per cell as the .xlsx export; the export's peak memory no more than the
# loaded tables plus 100 MB.
#
# Usage: bench/export.sh [build-dir]   (XLSX_ITEMS=... XLS_ITEMS=... resize)
set -euo pipefail
BUILD=$(cd "${1:-build/release}" && pwd)
XLSX_ITEMS=${XLSX_ITEMS:-1000000}
XLS_ITEMS=${XLS_ITEMS:-200000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH="$BUILD/varno-export-bench"
BARE="$BUILD/bare-xlsx"
for exe in "$BENCH" "$BARE"; do
  [ -x "$exe" ] || { echo "missing $exe: build the release first (make release)" >&2; exit 2; }
done
OUT="$ROOT/build/bench/export"
mkdir -p "$OUT"
trap 'rm -rf "$OUT"' EXIT

# measure NAME COMMAND...: runs the command under /usr/bin/time -v, keeps its
# output in $OUT/NAME.out and sets WALL (seconds), CPU (user + system seconds)
# and RSS (peak, KiB).
measure() {
  local name=$1
  shift
  /usr/bin/time -v "$@" >"$OUT/$name.out" 2>"$OUT/$name.time" || {
    echo "failed: $*" >&2; tail -5 "$OUT/$name.time" >&2; exit 2; }
  WALL=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$OUT/$name.time")
  CPU=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {printf "%.2f", u + s}' "$OUT/$name.time")
  RSS=$(awk -F': ' '/Maximum resident/ {print $2}' "$OUT/$name.time")
}
value() { sed -n "s/^$1=//p" "$OUT/$2.out"; }

measure xlsx "$BENCH" --items "$XLSX_ITEMS" --out "$OUT/export.xlsx"
XLSX_WALL=$WALL XLSX_RSS=$RSS
XLSX_EXPORT=$(value export_s xlsx) XLSX_EXPORT_CPU=$(value export_cpu_s xlsx) XLSX_CELLS=$(value cells xlsx) COLUMN_MIX=$(value columns xlsx)
XLSX_SIZE=$(stat -c %s "$OUT/export.xlsx")
rm -f "$OUT/export.xlsx"

measure bare "$BARE" "$XLSX_ITEMS" "$OUT/bare.xlsx" "$COLUMN_MIX"
BARE_WALL=$WALL BARE_CPU=$CPU BARE_RSS=$RSS
BARE_SIZE=$(stat -c %s "$OUT/bare.xlsx")
rm -f "$OUT/bare.xlsx"

measure xls "$BENCH" --items "$XLS_ITEMS" --out "$OUT/export.xls"
XLS_WALL=$WALL XLS_RSS=$RSS
XLS_EXPORT=$(value export_s xls) XLS_CELLS=$(value cells xls)
XLS_SIZE=$(stat -c %s "$OUT/export.xls")

report() {  # NAME ITEMS RUN
  printf '%-5s %8s items: fill %6ss  join %6ss  export %7ss (%ss CPU)  (%s cells, %s bytes)\n' "$1" "$2" \
    "$(value fill_s "$3")" "$(value join_s "$3")" "$(value export_s "$3")" "$(value export_cpu_s "$3")" \
    "$(value cells "$3")" "$4"
  printf '      memory: tables loaded %s KiB, after join %s KiB, export peak %s KiB (+%s KiB)\n' \
    "$(value rss_loaded_kb "$3")" "$(value rss_joined_kb "$3")" "$(value export_peak_kb "$3")" \
    "$(value export_overhead_kb "$3")"
}
report xlsx "$XLSX_ITEMS" xlsx "$XLSX_SIZE"
printf '      whole run: %ss wall, %s KiB peak\n' "$XLSX_WALL" "$XLSX_RSS"
printf 'bare  %8s rows  : %ss wall (%ss CPU), %s KiB peak (%s bytes)\n' "$XLSX_ITEMS" "$BARE_WALL" "$BARE_CPU" \
  "$BARE_RSS" "$BARE_SIZE"
report xls "$XLS_ITEMS" xls "$XLS_SIZE"
printf '      whole run: %ss wall, %s KiB peak\n' "$XLS_WALL" "$XLS_RSS"

awk -v e="$XLSX_EXPORT" -v b="$BARE_WALL" -v ec="$XLSX_EXPORT_CPU" -v bc="$BARE_CPU" -v xc="$XLSX_CELLS" -v lc="$XLS_CELLS" -v le="$XLS_EXPORT" \
    -v xo="$(value export_overhead_kb xlsx)" -v lo="$(value export_overhead_kb xls)" 'BEGIN {
  ratio = e / b
  printf "xlsx export / bare writer: %.2fx wall (target <= 1.30) %s; %.2fx CPU\n", ratio,
    (ratio <= 1.3 ? "ok" : "MISSED"), ec / bc
  xr = xc / e; lr = lc / le
  printf "cells per second: xlsx %.0f, xls %.0f (target xls >= xlsx) %s\n", xr, lr, (lr >= xr ? "ok" : "MISSED")
  printf "export memory over the loaded tables: xlsx %.0f MiB, xls %.0f MiB (target <= 100) %s\n", xo / 1024, lo / 1024,
    (xo <= 102400 && lo <= 102400) ? "ok" : "MISSED"
}'
