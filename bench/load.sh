#!/usr/bin/env bash
# Whole-document load: `varno load` (header check + table load + count check) on a
# generated "1.0.1.1" document of 1,000,000 ledger items and a "2.0.0.0" one of
# 200,000 items over several data files, against `xmllint --stream --noout` on the
# same files in the same run.
#
# Targets: the load takes less wall time than xmllint's bare streaming parse, and
# its peak memory stays below half the document's size on disk.
#
# Usage: bench/load.sh [build-dir]
#   ITEMS_1011=... ITEMS_2000=... FILES_2000=... resize; KEEP=1 keeps the documents
#   in build/bench/load for the next run (they are otherwise regenerated and deleted).
set -euo pipefail
BUILD=$(cd "${1:-build/release}" && pwd)
ITEMS_1011=${ITEMS_1011:-1000000}
ITEMS_2000=${ITEMS_2000:-200000}
FILES_2000=${FILES_2000:-4}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
VARNO="$BUILD/varno"
GEN="$BUILD/varno-gen"
[ -x "$GEN" ] || GEN="$BUILD/tools/varno-gen"
for exe in "$VARNO" "$GEN"; do
  [ -x "$exe" ] || { echo "missing $exe: build the release first (make release)" >&2; exit 2; }
done
command -v xmllint >/dev/null || { echo "xmllint is missing (libxml2-utils)" >&2; exit 2; }

OUT="$ROOT/build/bench/load"
mkdir -p "$OUT"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$OUT"' EXIT

# measure NAME COMMAND...: runs the command under /usr/bin/time -v and sets
# WALL (seconds), CPU (user + system seconds) and RSS (peak, KiB).
measure() {
  local log="$OUT/$1.time"
  shift
  /usr/bin/time -v "$@" >/dev/null 2>"$log" || { echo "failed: $*" >&2; tail -5 "$log" >&2; exit 2; }
  WALL=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$log")
  CPU=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {printf "%.2f", u + s}' "$log")
  RSS=$(awk -F': ' '/Maximum resident/ {print $2}' "$log")
}

missed=0

# run_case LABEL ITEMS MAIN FILES...: generated document MAIN (with its data files).
run_case() {
  local label=$1 items=$2 main=$3
  shift 3
  local bytes
  bytes=$(du -cb "$main" "$@" | tail -1 | cut -f1)
  measure "load_$label" "$VARNO" load "$main"
  local lw=$WALL lc=$CPU lr=$RSS
  measure "xmllint_$label" xmllint --stream --noout "$main" "$@"
  local xw=$WALL xc=$CPU
  local mb=$((bytes / 1048576)) rss_mb=$((lr / 1024))
  echo "$label: $items items, $mb MiB on disk ($((1 + $#)) files)"
  awk -v w="$lw" -v c="$lc" -v n="$items" -v r="$rss_mb" \
    'BEGIN {printf "  varno load         %7.2f s wall  %7.2f s cpu  %9.0f items/s  peak RSS %d MiB\n", w, c, n / w, r}'
  awk -v w="$xw" -v c="$xc" -v n="$items" \
    'BEGIN {printf "  xmllint --stream   %7.2f s wall  %7.2f s cpu  %9.0f items/s\n", w, c, n / w}'
  if awk -v a="$lw" -v b="$xw" 'BEGIN {exit !(a < b)}'; then
    echo "  target met: load faster than xmllint (wall)"
  else
    echo "  TARGET MISSED: load not faster than xmllint (wall)"
    missed=1
  fi
  if [ $((lr * 1024 * 2)) -lt "$bytes" ]; then
    echo "  target met: peak RSS below half the document size ($((bytes / 2097152)) MiB)"
  else
    echo "  TARGET MISSED: peak RSS not below half the document size ($((bytes / 2097152)) MiB)"
    missed=1
  fi
}

D1011="$OUT/load_1011_${ITEMS_1011}.xml"
[ -f "$D1011" ] || "$GEN" --version 1.0.1.1 --items "$ITEMS_1011" --out "$D1011" >/dev/null
run_case "1.0.1.1" "$ITEMS_1011" "$D1011"

D2000="$OUT/load_2000_${ITEMS_2000}_${FILES_2000}.xml"
[ -f "$D2000" ] || "$GEN" --version 2.0.0.0 --items "$ITEMS_2000" --files "$FILES_2000" --out "$D2000" >/dev/null
run_case "2.0.0.0" "$ITEMS_2000" "$D2000" "${D2000%.xml}"_adat*.xml

exit $missed
