#!/usr/bin/env bash
# The main job: with a display, start the viewer; without one, run the
# command-line tool over the bundled sample (verify, load, check, validate,
# export) and say where the outputs are.
set -uo pipefail
BUILD=${1:-build/release}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$BUILD/varnoview" ]; then
  exec "$BUILD/varnoview"
fi
OUT="$ROOT/build/run-output"
rm -rf "$OUT"
mkdir -p "$OUT"
SAMPLE="$ROOT/samples/minta_1011.xml"
VARNO="$BUILD/varno"
echo "No display: running the command-line tool on $SAMPLE"
"$VARNO" --version
status=0
step() {  # step NAME COMMAND...: runs one command, its stdout to $OUT/NAME
  local name=$1; shift
  echo
  echo "== $(basename "$1") ${*:2}" | sed "s|$ROOT/||g"
  "$@" >"$OUT/$name"
  local rc=$?
  cat "$OUT/$name" | head -40
  echo "(exit code $rc)"
  [ $rc -le 1 ] || status=1
}
step info.txt "$VARNO" info "$SAMPLE"
step info.json "$VARNO" info "$SAMPLE" --json
step load.json "$VARNO" load "$SAMPLE" --json --dump-tables "$OUT/tables"
step check.txt "$VARNO" check "$SAMPLE" -o "$OUT/findings.txt"
step validate.txt "$VARNO" validate "$SAMPLE"
step export.txt "$VARNO" export "$SAMPLE" -o "$OUT/minta_1011.xlsx" --force
step export_xls.txt "$VARNO" export "$SAMPLE" -o "$OUT/minta_1011.xls" --force
echo
echo "Outputs are in $OUT:"
ls -1 "$OUT" | sed 's/^/  /'
exit $status
