#!/usr/bin/env bash
# Runs each fuzz target for a set time, one after another, and prints what each
# did. Inputs it finds go to BUILD/fuzz-work/corpus/TARGET; inputs that make a
# target fail go to BUILD/fuzz-work/crashes/TARGET: copy those into
# tests/fuzz/regressions/ with the fix, so that `make test` replays them.
#   fuzz.sh BUILD SECONDS TARGET...
set -uo pipefail
build=$1
seconds=$2
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
work=$build/fuzz-work
failed=0
for t in "$@"; do
  corpus=$work/corpus/$t
  crashes=$work/crashes/$t
  log=$work/$t.log
  mkdir -p "$corpus" "$crashes"
  echo "== $t: ${seconds} s"
  "$build/fuzz_$t" "$corpus" "$src/tests/fuzz/corpus" "$src/tests/fuzz/regressions" \
    -dict="$src/tests/fuzz/varno.dict" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1
  code=$?
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  found=$(find "$crashes" -type f | wc -l)
  echo "   executions: ${execs:-?}  last status: ${last:-none}"
  echo "   failing inputs kept: $found ($crashes)  log: $log"
  if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then failed=1; fi
done
exit $failed
