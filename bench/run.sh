#!/usr/bin/env bash
# Runs every benchmark script of this folder against the given build; a script
# that misses its target does not stop the others. Exit 1 when any missed.
set -uo pipefail
BUILD=${1:-build/release}
cd "$(dirname "$0")/.."
failed=()
for b in bench/*.sh; do
  [ "$(basename "$b")" = run.sh ] && continue
  echo "== $b"
  bash "$b" "$BUILD" || failed+=("$b")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Missed or failed: ${failed[*]}"
  exit 1
fi
