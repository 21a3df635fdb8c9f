#!/usr/bin/env bash
# The deflate candidates of the .xlsx packer on the item sheet of a real export:
# `varno export` of a generated "1.0.1.1" document of ITEMS ledger items (default
# 1,000,000), its item sheet's XML taken out of the workbook, and each candidate
# (zlib levels 1-3, ISA-L igzip levels 0-3 in its streaming and its stateless form,
# libdeflate for comparison) packing it on one core the way the packer does: 1 MiB
# chunks, each with the 32 KiB before it as its dictionary, all but the last ended
# on a byte boundary, inflated back and compared. Printed with the load average,
# since the machine may be shared; the best of REPEAT passes counts.
#
# Usage: bench/deflate.sh [build-dir]   (ITEMS=... REPEAT=... CPU=N pins to core N, default 0)
set -euo pipefail
BUILD=$(cd "${1:-build/release}" && pwd)
ITEMS=${ITEMS:-1000000}
REPEAT=${REPEAT:-3}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
for exe in "$BUILD/varno" "$BUILD/varno-gen" "$BUILD/varno-deflate-bench"; do
  [ -x "$exe" ] || { echo "missing $exe: build the release first (make release)" >&2; exit 2; }
done
OUT="$ROOT/build/bench/deflate"
mkdir -p "$OUT"
trap 'rm -rf "$OUT"' EXIT
"$BUILD/varno-gen" --version 1.0.1.1 --items "$ITEMS" --out "$OUT/doc.xml" >/dev/null
"$BUILD/varno" export "$OUT/doc.xml" -o "$OUT/export.xlsx" --force >/dev/null 2>&1
/usr/bin/python3 - "$OUT/export.xlsx" "$OUT/sheet.xml" <<'PY'
import shutil, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    name = max(z.infolist(), key=lambda i: i.file_size).filename  # the item sheet
    with z.open(name) as src, open(sys.argv[2], "wb") as dst:
        shutil.copyfileobj(src, dst)
PY
echo "item sheet of $ITEMS items: $(($(stat -c %s "$OUT/sheet.xml") / 1048576)) MiB of XML;" \
  "core ${CPU:-0} of $(nproc); load average $(cut -d' ' -f1-3 /proc/loadavg)"
taskset -c "${CPU:-0}" "$BUILD/varno-deflate-bench" "$OUT/sheet.xml" --repeat "$REPEAT"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
