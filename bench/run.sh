#!/usr/bin/env bash
# Runs every benchmark script of this folder against the given build.
set -euo pipefail
BUILD=${1:-build/release}
cd "$(dirname "$0")/.."
for b in bench/*.sh; do
  [ "$(basename "$b")" = run.sh ] && continue
  echo "== $b"
  bash "$b" "$BUILD"
done
