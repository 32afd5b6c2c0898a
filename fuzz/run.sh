#!/usr/bin/env bash
# Runs each damaged-files fuzz target for a bounded time on a working copy of its seed corpus,
# going on past failing inputs, and prints the executions, the inputs kept for failures (under the
# build's artifacts) and the distinct faults they show.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
set -uo pipefail

build=${1:?build directory}
seconds=${2:?seconds per target}
status=0
export ZEM_PRINTER=LPT1.PRN

# The first line by which a kept input fails: the harness's fault or the sanitizer's report.
first_fault() {
  "$1" "$2" 2>&1 | grep -m1 -E '^fault:|ERROR: AddressSanitizer|runtime error|deadly signal' |
    sed -E 's/^==[0-9]+==//; s/ on address 0x[0-9a-f]+.*//'
}

for target in jot adrs zem ical contacts; do
  fuzzer="$build/zem_fuzz_$target"
  corpus="$build/corpus-$target"
  artifacts="$build/artifacts/$target"
  log="$build/$target.log"
  marker="$build/.$target.started"
  mkdir -p "$corpus" "$artifacts"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null
  touch "$marker"
  "$fuzzer" "$corpus" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -max_total_time="$seconds" \
    -max_len=12000 -timeout=30 -artifact_prefix="$artifacts/" >"$log" 2>&1
  execs=$(grep -oE '^#[0-9]+:' "$log" | tail -1 | tr -d '#:')
  kept=$(find "$artifacts" -type f -newer "$marker")
  failures=$(printf '%s' "$kept" | grep -c . || true)
  echo "zem_fuzz_$target: ${execs:-0} executions in ${seconds}s," \
    "corpus $(find "$corpus" -type f | wc -l) inputs, failing inputs $failures"
  [ "$failures" -eq 0 ] && continue
  status=1
  for input in $kept; do first_fault "$fuzzer" "$input"; done | sed -E 's/[0-9]+/N/g' |
    sort | uniq -c | sed 's/^/  /'
  echo "  inputs kept in $artifacts"
done
exit $status
