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
if [ ! -f "$SAMPLE" ]; then
  # The generated samples are not in this checkout: use the small test document.
  SAMPLE="$ROOT/tests/data/header/info_1011_cp1250_crlf.xml"
fi
echo "No display: running the command-line tool on $SAMPLE"
"$BUILD/varno" --version
if "$BUILD/varno" info "$SAMPLE" >"$OUT/info.txt"; then rc=0; else rc=$?; fi
"$BUILD/varno" info "$SAMPLE" --json >"$OUT/info.json" 2>/dev/null || true
cat "$OUT/info.txt"
echo "Outputs are in $OUT (info.txt, info.json)"
exit $rc
