#!/usr/bin/env bash
# varnoprobe on a large document: `varno validate` (the schema window's
# in-process validation) against xmllint's streaming validation, and on the same
# items as a 2.0.0.0 document with its data files, then the real
# checker window through a full run under Xvfb (varnoprobe-shots), once on a
# clean document and once on one with an error in every ledger item, so the
# event list gets about a million lines. Prints wall time and peak memory of
# each, and for the window the run time and the longest time it went without
# processing its events.
# Usage: bench/probe.sh [build-dir]   (N=... to change the 1,000,000 items)
set -euo pipefail
BUILD=${1:-build/release}
N=${N:-1000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
OUT="$ROOT/build/bench"
mkdir -p "$OUT"
GEN="$BUILD/varno-gen"
[ -x "$GEN" ] || GEN="$BUILD/tools/varno-gen"
if [ ! -x "$GEN" ] || [ ! -x "$BUILD/varno" ]; then
  echo "skipped: $GEN or $BUILD/varno is missing"
  exit 0
fi

DOC="$OUT/probe_1011_${N}.xml"
BAD="$OUT/probe_1011_${N}_hibas.xml"
[ -f "$DOC" ] || "$GEN" --version 1.0.1.1 --items "$N" --out "$DOC" >/dev/null
# Every item's one-character Szt field gets two characters: one length error each.
[ -f "$BAD" ] || sed 's|<Szt/>|<Szt>xy</Szt>|' "$DOC" >"$BAD"
echo "document: $DOC, $(stat -c %s "$DOC") bytes"

measure() {  # label, command...
  local label=$1
  shift
  /usr/bin/time -f "%e %M" -o "$OUT/time.txt" "$@" >"$OUT/out.txt" 2>"$OUT/err.txt" || true
  read -r secs kb <"$OUT/time.txt"
  printf '%-34s %7.2f s  %8d KB\n' "$label" "$secs" "$kb"
}

measure "varno validate" "$BUILD/varno" validate "$DOC"
head -1 "$OUT/out.txt"
if command -v xmllint >/dev/null; then
  measure "xmllint --stream --schema" xmllint --noout --stream --schema src/checker/1010_Sema.xsd "$DOC"
fi
# The same items as a 2.0.0.0 main document with two data files: the main
# document against its schema, then each data file against the data-file schema.
DOC2="$OUT/probe_2000_${N}.xml"
[ -f "$DOC2" ] || "$GEN" --version 2.0.0.0 --items "$N" --out "$DOC2" >/dev/null
measure "varno validate, 2.0.0.0 + data files" "$BUILD/varno" validate "$DOC2"
grep -c "A dokumentum megfelel a sémának." "$OUT/out.txt" | sed 's/$/ files valid/'

if [ ! -x "$BUILD/varnoprobe-shots" ] || ! command -v xvfb-run >/dev/null; then
  echo "window: skipped ($BUILD/varnoprobe-shots or xvfb-run is missing)"
  exit 0
fi
for doc in "$DOC" "$BAD"; do
  measure "window, $(basename "$doc")" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$BUILD/varnoprobe-shots" "$doc" "$OUT/probe_shots"
  grep '^run:' "$OUT/err.txt" || true
done
