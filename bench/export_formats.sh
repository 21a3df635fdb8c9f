#!/usr/bin/env bash
# The export formats side by side: `varno export` of one generated document of
# 1,000,000 ledger items (header check, load, join and export) to .xlsx, to the
# SQLite database and to CSV, each timed with /usr/bin/time -v (wall, CPU, peak
# memory) and repeated (REPEAT, 3 by default: the machine may be shared; the
# median by wall time is reported), the runs of the formats taking turns so that
# a busy moment hits them alike.
#
# Target: the SQLite export at most 1.5x the wall time of the .xlsx export.
#
# Usage: bench/export_formats.sh [build-dir]   (ITEMS=... REPEAT=... resize)
set -euo pipefail
BUILD=$(cd "${1:-build/release}" && pwd)
ITEMS=${ITEMS:-1000000}
REPEAT=${REPEAT:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
VARNO="$BUILD/varno"
GEN="$BUILD/varno-gen"
[ -x "$GEN" ] || GEN="$BUILD/tools/varno-gen"
for exe in "$VARNO" "$GEN"; do
  [ -x "$exe" ] || { echo "missing $exe: build the release first (make release)" >&2; exit 2; }
done
OUT="$ROOT/build/bench/export_formats"
mkdir -p "$OUT"
trap 'rm -rf "$OUT"' EXIT

DOC="$OUT/ledger.xml"
"$GEN" --version 1.0.1.1 --items "$ITEMS" --out "$DOC" >/dev/null
FORMATS=(xlsx sqlite csv)

# run FORMAT I: one export; keeps "wall cpu rss" in $OUT/FORMAT.runI.
run() {
  local target="$OUT/out.$1"
  rm -f "$target" "$target.json"
  /usr/bin/time -v "$VARNO" export "$DOC" -o "$target" >/dev/null 2>"$OUT/$1.$2.time" || {
    echo "failed: varno export -o $target" >&2; tail -5 "$OUT/$1.$2.time" >&2; exit 2; }
  awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + p[i]}
              /User time/ {u = $2} /System time/ {s = $2} /Maximum resident/ {r = $2}
              END {printf "%s %.2f %s\n", w, u + s, r}' "$OUT/$1.$2.time" >"$OUT/$1.run$2"
  stat -c %s "$target" >"$OUT/$1.size"
}
for ((i = 1; i <= REPEAT; i++)); do
  for f in "${FORMATS[@]}"; do run "$f" "$i"; done
done

# The median run of a format by wall time: "wall cpu rss".
median() { cat "$OUT/$1".run* | sort -g | awk -v n="$REPEAT" 'NR == int((n + 1) / 2)'; }
printf 'varno export of a generated %s-item document (%s MiB), %s cores, load average %s\n' "$ITEMS" \
  "$(($(stat -c %s "$DOC") / 1048576))" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
for f in "${FORMATS[@]}"; do
  read -r wall cpu rss <<<"$(median "$f")"
  printf '  %-6s %6.2f s wall  %6.2f s CPU  %5d MiB peak  %5d MiB file  %6.0f items/s; wall times: %s\n' "$f" "$wall" \
    "$cpu" "$((rss / 1024))" "$(($(cat "$OUT/$f.size") / 1048576))" "$(awk -v w="$wall" -v n="$ITEMS" 'BEGIN {print n / w}')" \
    "$(cat "$OUT/$f".run* | awk '{print $1}' | sort -g | tr '\n' ' ')"
done
read -r xlsx _ <<<"$(median xlsx)"
read -r sqlite _ <<<"$(median sqlite)"
awk -v s="$sqlite" -v x="$xlsx" -v items="$ITEMS" 'BEGIN {
  ok = s <= 1.5 * x
  printf "SQLite / .xlsx export: %.2fx wall (target <= 1.50) %s\n", s / x, ok ? "ok" : "MISSED"
  if (items != 1000000) exit 0  # the target is set for this size
  exit !ok
}'
