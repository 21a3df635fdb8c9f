#!/usr/bin/env bash
# Time and size of writing a large document with varno-gen.
# Usage: bench/varnogen.sh [build-dir] [items] [version]
set -euo pipefail
BUILD=${1:-build/release}
ITEMS=${2:-1000000}
VERSION=${3:-1.0.1.1}
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
GEN="$BUILD/varno-gen"; [ -x "$GEN" ] || GEN="$BUILD/tools/varno-gen"
/usr/bin/time -v "$GEN" --version "$VERSION" --items "$ITEMS" --out "$OUT/bench.xml" \
  2> "$OUT/time.txt" >/dev/null
grep -E 'Elapsed|Maximum resident' "$OUT/time.txt"
du -cb "$OUT"/*.xml | tail -1 | awk '{print "bytes written: " $1}'
