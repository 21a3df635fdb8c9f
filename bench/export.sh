#!/usr/bin/env bash
# Join and export: 1,000,000 ledger items to .xlsx and 200,000 to .xls (a "1.0.1.1"
# flat item table, synthetic data filled in memory), timed with /usr/bin/time -v,
# next to a bare C program that writes the same rows and mix of cells with
# libxlsxwriter in constant-memory mode; then `varno export` end to end on a
# generated document of 1,000,000 items. Each timed run is repeated (REPEAT, 3 by
# default; the machine may be shared) and the median is reported.
#
# Targets: the .xlsx export at most 0.2x the bare writer's wall time; the .xlsx file
# at most 0.7x the size the libxlsxwriter-based export wrote for the same table
# (TODAY_XLSX_BYTES); the .xls export no slower than that export measured on this
# machine (TODAY_XLS_CPU_S of CPU for 200,000 items, 10 % allowed for noise); the
# export's peak memory no more than the loaded tables plus 100 MB. End to end (header
# check, load, join and .xlsx export of the generated document): at most 10 s wall
# (E2E_WALL_S), and a peak memory of at most 0.6x the document's size (the load
# and the join stay within it, the export's buffers included); checked at the
# default 1,000,000 items.
#
# Usage: bench/export.sh [build-dir]   (XLSX_ITEMS=... XLS_ITEMS=... DOC_ITEMS=... REPEAT=... resize;
#                                       DOC_ITEMS=0 skips the end-to-end run)
set -euo pipefail
BUILD=$(cd "${1:-build/release}" && pwd)
XLSX_ITEMS=${XLSX_ITEMS:-1000000}
XLS_ITEMS=${XLS_ITEMS:-200000}
DOC_ITEMS=${DOC_ITEMS:-1000000}
REPEAT=${REPEAT:-3}
# The libxlsxwriter-based export of 1,000,000 items of this benchmark (commit 5205b2c).
TODAY_XLSX_BYTES=170429493
# Its .xls export of 200,000 items: CPU seconds (user + system), on the 2-core machine.
TODAY_XLS_CPU_S=0.55
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH="$BUILD/varno-export-bench"
BARE="$BUILD/bare-xlsx"
VARNO="$BUILD/varno"
GEN="$BUILD/varno-gen"
[ -x "$GEN" ] || GEN="$BUILD/tools/varno-gen"
for exe in "$BENCH" "$BARE" "$VARNO" "$GEN"; do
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
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# repeat NAME COMMAND...: REPEAT runs; keeps the output of the median run by
# export time (or wall time when the program prints none) as NAME.out/.time and
# sets WALL, CPU and RSS of that run.
repeat() {
  local name=$1
  shift
  local keys=() i
  for ((i = 1; i <= REPEAT; i++)); do
    measure "$name.$i" "$@"
    local key
    key=$(value export_s "$name.$i")
    keys+=("${key:-$WALL} $i")
  done
  local mid
  mid=$(printf '%s\n' "${keys[@]}" | sort -g | awk -v n="$REPEAT" 'NR == int((n + 1) / 2) {print $2}')
  cp "$OUT/$name.$mid.out" "$OUT/$name.out"
  cp "$OUT/$name.$mid.time" "$OUT/$name.time"
  WALL=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$OUT/$name.time")
  CPU=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {printf "%.2f", u + s}' "$OUT/$name.time")
  RSS=$(awk -F': ' '/Maximum resident/ {print $2}' "$OUT/$name.time")
  ALL=$(printf '%s\n' "${keys[@]}" | awk '{print $1}' | sort -g | tr '\n' ' ')
}

repeat xlsx "$BENCH" --items "$XLSX_ITEMS" --out "$OUT/export.xlsx"
XLSX_WALL=$WALL XLSX_RSS=$RSS XLSX_ALL=$ALL
XLSX_EXPORT=$(value export_s xlsx) XLSX_EXPORT_CPU=$(value export_cpu_s xlsx) XLSX_CELLS=$(value cells xlsx) COLUMN_MIX=$(value columns xlsx)
XLSX_SIZE=$(stat -c %s "$OUT/export.xlsx")
rm -f "$OUT/export.xlsx"

repeat bare "$BARE" "$XLSX_ITEMS" "$OUT/bare.xlsx" "$COLUMN_MIX"
BARE_WALL=$WALL BARE_CPU=$CPU BARE_RSS=$RSS BARE_ALL=$ALL
BARE_SIZE=$(stat -c %s "$OUT/bare.xlsx")
rm -f "$OUT/bare.xlsx"

repeat xls "$BENCH" --items "$XLS_ITEMS" --out "$OUT/export.xls"
XLS_WALL=$WALL XLS_RSS=$RSS XLS_ALL=$ALL
XLS_EXPORT=$(value export_s xls) XLS_EXPORT_CPU=$(value export_cpu_s xls)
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
printf '      whole run: %ss wall, %s KiB peak; export times of the runs: %s\n' "$XLSX_WALL" "$XLSX_RSS" "$XLSX_ALL"
printf 'bare  %8s rows  : %ss wall (%ss CPU), %s KiB peak (%s bytes); wall times of the runs: %s\n' "$XLSX_ITEMS" \
  "$BARE_WALL" "$BARE_CPU" "$BARE_RSS" "$BARE_SIZE" "$BARE_ALL"
report xls "$XLS_ITEMS" xls "$XLS_SIZE"
printf '      whole run: %ss wall, %s KiB peak; export times of the runs: %s\n' "$XLS_WALL" "$XLS_RSS" "$XLS_ALL"

missed=0
awk -v e="$XLSX_EXPORT" -v b="$BARE_WALL" -v ec="$XLSX_EXPORT_CPU" -v bc="$BARE_CPU" -v size="$XLSX_SIZE" \
    -v today="$TODAY_XLSX_BYTES" -v items="$XLSX_ITEMS" -v lc="$XLS_EXPORT_CPU" -v ltoday="$TODAY_XLS_CPU_S" \
    -v litems="$XLS_ITEMS" -v xo="$(value export_overhead_kb xlsx)" -v lo="$(value export_overhead_kb xls)" 'BEGIN {
  missed = 0
  ratio = e / b
  ok = ratio <= 0.2; missed += !ok
  printf "xlsx export / bare writer: %.2fx wall (target <= 0.20) %s; %.2fx CPU\n", ratio, ok ? "ok" : "MISSED", ec / bc
  if (items == 1000000) {
    s = size / today; ok = s <= 0.7; missed += !ok
    printf "xlsx file / the libxlsxwriter-based export: %.2fx (target <= 0.70) %s\n", s, ok ? "ok" : "MISSED"
  }
  if (litems == 200000) {
    ok = lc <= ltoday * 1.1; missed += !ok
    printf "xls export CPU: %.2f s, before %.2f s (target: no slower) %s\n", lc, ltoday, ok ? "ok" : "MISSED"
  }
  ok = xo <= 102400 && lo <= 102400; missed += !ok
  printf "export memory over the loaded tables: xlsx %.0f MiB, xls %.0f MiB (target <= 100) %s\n", xo / 1024,
    lo / 1024, ok ? "ok" : "MISSED"
  exit missed > 0
}' || missed=1

# End to end on a generated document: header check, load, join and export.
if [ "$DOC_ITEMS" -gt 0 ]; then
  DOC="$OUT/export_doc_${DOC_ITEMS}.xml"
  "$GEN" --version 1.0.1.1 --items "$DOC_ITEMS" --out "$DOC" >/dev/null
  repeat doc "$VARNO" export "$DOC" -o "$OUT/doc.xlsx" --force
  printf 'varno export of a generated %s-item document (%s MiB): %ss wall, %ss CPU, %s MiB peak; wall times of the runs: %s\n' \
    "$DOC_ITEMS" "$(($(stat -c %s "$DOC") / 1048576))" "$WALL" "$CPU" "$((RSS / 1024))" "$ALL"
  printf '      the .xlsx: %s bytes\n' "$(stat -c %s "$OUT/doc.xlsx")"
  awk -v w="$WALL" -v target="${E2E_WALL_S:-10}" -v rss="$RSS" -v size="$(stat -c %s "$DOC")" \
      -v load="$(cut -d' ' -f1 /proc/loadavg)" -v items="$DOC_ITEMS" 'BEGIN {
    missed = 0
    if (items != 1000000) exit 0  # the targets are set for this size
    ok = w <= target; missed += !ok
    printf "end to end: %.1f s wall (target <= %s; load average %s) %s\n", w, target, load, ok ? "ok" : "MISSED"
    m = rss * 1024 / size; ok = m <= 0.6; missed += !ok
    printf "end to end peak memory / document size: %.2fx (target <= 0.60) %s\n", m, ok ? "ok" : "MISSED"
    exit missed > 0
  }' || missed=1
  rm -f "$DOC" "$OUT/doc.xlsx"
fi
exit $missed
