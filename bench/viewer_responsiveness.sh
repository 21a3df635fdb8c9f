#!/usr/bin/env bash
# The viewer's wait window and repaints during the load and join of a large
# document: generates a document with ITEMS ledger items (default one million),
# drives the real main window through verify, load and join under Xvfb, and
# prints what the wait window showed every 100 ms with the number of main-window
# repaints so far, plus the time and peak memory of the whole run.
set -euo pipefail
BUILD=${1:-build/release}
ITEMS=${ITEMS:-1000000}
VERSION=${VERSION:-1.0.1.1}
cd "$(dirname "$0")/.."
if [ ! -x "$BUILD/varnoview-shots" ] || [ ! -x "$BUILD/varno-gen" ]; then
  echo "skipped: $BUILD/varnoview-shots or $BUILD/varno-gen is missing"
  exit 0
fi
if ! command -v xvfb-run >/dev/null; then
  echo "skipped: xvfb-run is missing"
  exit 0
fi
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
DOC="$WORK/nagy_${ITEMS}.xml"
"$BUILD/varno-gen" --version "$VERSION" --items "$ITEMS" --out "$DOC" >/dev/null
ls -l "$WORK" | sed 1d
/usr/bin/time -v xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/varnoview-shots" "$DOC" "$WORK/shots" \
  2> "$WORK/time.txt" | grep -v '\.png$' || true
grep -E 'Elapsed|Maximum resident' "$WORK/time.txt"
