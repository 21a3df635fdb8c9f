#!/usr/bin/env bash
# The main job: with a display, start the viewer; without one, run the
# command-line tool on the bundled sample and say where the outputs are.
set -euo pipefail
BUILD=${1:-build/release}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$BUILD/varnoview" ]; then
  exec "$BUILD/varnoview"
fi
OUT="$ROOT/build/run-output"
mkdir -p "$OUT"
SAMPLE="$ROOT/samples/minta_1011.xml"
echo "No display: running the command-line tool on $SAMPLE"
"$BUILD/varno" --version
if "$BUILD/varno" info "$SAMPLE" >"$OUT/info.txt"; then rc=0; else rc=$?; fi
cat "$OUT/info.txt"
echo "Outputs are in $OUT"
exit $rc
