#!/usr/bin/env bash
# The steps side by side with the XML library's streaming parse, in one run: on a
# generated "1.0.1.1" document of ITEMS ledger items (default 1,000,000, amounts
# with six decimals), each round runs `xmllint --stream --noout`, `varno load`,
# `varno export -o .xlsx`, `xmllint --stream --schema`, `varno check` and
# `varno analyze -o`, one after the other; ROUNDS rounds (default 3), and the
# median wall time of each command counts. Printed with the cores the commands
# may use and the load average before and after, since the machine may be shared.
#
# Ratios: load / xmllint --stream, export / xmllint --stream, check / xmllint
# --stream --schema, analyze -o / export. No targets are checked here (they depend
# on the core count); the numbers are for the record.
#
# Usage: bench/ratios.sh [build-dir]
#   ITEMS=... ROUNDS=...; CPUS=0,1 runs every command on those cores (taskset);
#   KEEP=1 keeps the document in build/bench/ratios for the next run.
set -euo pipefail
BUILD=$(cd "${1:-build/release}" && pwd)
ITEMS=${ITEMS:-1000000}
ROUNDS=${ROUNDS:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
VARNO="$BUILD/varno"
GEN="$BUILD/varno-gen"
SCHEMA="$ROOT/src/checker/1010_Sema.xsd"
for exe in "$VARNO" "$GEN"; do
  [ -x "$exe" ] || { echo "missing $exe: build the release first (make release)" >&2; exit 2; }
done
command -v xmllint >/dev/null || { echo "xmllint is missing (libxml2-utils)" >&2; exit 2; }
OUT="$ROOT/build/bench/ratios"
mkdir -p "$OUT"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$OUT"' EXIT

DOC="$OUT/ratios_1011_${ITEMS}.xml"
[ -f "$DOC" ] || "$GEN" --version 1.0.1.1 --items "$ITEMS" --long-decimals --out "$DOC" >/dev/null
PIN=()
[ -n "${CPUS:-}" ] && PIN=(taskset -c "$CPUS")

# wall NAME COMMAND...: runs it under /usr/bin/time -v, appends its wall seconds to
# $OUT/NAME.wall and its peak resident KiB to $OUT/NAME.rss.
wall() {
  local name=$1
  shift
  "${PIN[@]}" /usr/bin/time -v "$@" >/dev/null 2>"$OUT/$name.time" || true
  grep -q "Exit status: [01]$" "$OUT/$name.time" || { echo "failed: $*" >&2; tail -5 "$OUT/$name.time" >&2; exit 2; }
  awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' \
    "$OUT/$name.time" >>"$OUT/$name.wall"
  awk -F': ' '/Maximum resident/ {print $2}' "$OUT/$name.time" >>"$OUT/$name.rss"
}
median() { sort -g "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

rm -f "$OUT"/*.wall "$OUT"/*.rss
CORES=$("${PIN[@]}" nproc)
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
for ((r = 1; r <= ROUNDS; r++)); do
  wall xmllint xmllint --stream --noout "$DOC"
  wall load "$VARNO" load "$DOC"
  wall export "$VARNO" export "$DOC" -o "$OUT/export.xlsx" --force
  wall schema xmllint --stream --noout --schema "$SCHEMA" "$DOC"
  wall check "$VARNO" check "$DOC"
  wall analyze "$VARNO" analyze "$DOC" -o "$OUT/report.xlsx" --force
done
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

printf '%s items, %s MiB; %s cores%s; load average %s before, %s after; median of %s rounds\n' "$ITEMS" \
  "$(($(stat -c %s "$DOC") / 1048576))" "$CORES" "${CPUS:+ (taskset -c $CPUS)}" "$LOAD_BEFORE" "$LOAD_AFTER" "$ROUNDS"
for name in xmllint load export schema check analyze; do
  printf '  %-8s %7.2f s wall  peak %4d MiB   (runs: %s)\n' "$name" "$(median "$OUT/$name.wall")" \
    "$(($(median "$OUT/$name.rss") / 1024))" "$(tr '\n' ' ' <"$OUT/$name.wall")"
done
awk -v x="$(median "$OUT/xmllint.wall")" -v l="$(median "$OUT/load.wall")" -v e="$(median "$OUT/export.wall")" \
    -v s="$(median "$OUT/schema.wall")" -v c="$(median "$OUT/check.wall")" -v a="$(median "$OUT/analyze.wall")" 'BEGIN {
  printf "  load / xmllint --stream            %.2fx\n", l / x
  printf "  export / xmllint --stream          %.2fx\n", e / x
  printf "  check / xmllint --stream --schema  %.2fx\n", c / s
  printf "  analyze -o / export                %.2fx\n", a / e
}'
printf '  the .xlsx export: %s bytes; the report: %s bytes\n' "$(stat -c %s "$OUT/export.xlsx")" \
  "$(stat -c %s "$OUT/report.xlsx")"
