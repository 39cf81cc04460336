#!/usr/bin/env bash
# A long fuzzing campaign, kept out of the test command: builds the libFuzzer
# targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer), runs one
# target for a number of executions from its corpus in tests/fuzz/corpus,
# replays every input it kept with assertions on, then merges the inputs that
# add coverage into that corpus (-merge=1), so that the short pass of
# scripts/fuzz.sh replays them. The campaign itself runs with assertions off:
# the consistency check after every move would take nine tenths of its time.
# Findings (crash-*, leak-*, timeout-*, oom-*) and the logs stay in
# build/fuzz-campaign/<target>.
# Usage: scripts/fuzz_campaign.sh commands|fen [runs, default 1000000] [jobs, default 1]
#            [seconds at most, default 0: no limit]
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz_campaign.sh commands|fen [runs] [jobs]}
runs=${2:-1000000}
jobs=${3:-1}
seconds=${4:-0}
case "$target" in
  commands|fen) ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac

for variant in fuzz:ON fuzz-fast:OFF; do
  CXX=clang++ cmake -S . -B "build/${variant%:*}" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELMAR_FUZZ=ON \
      -DQUELMAR_FUZZ_ASSERTS="${variant#*:}" -DQUELMAR_TESTS=OFF -DQUELMAR_PERF=OFF >/dev/null
  cmake --build "build/${variant%:*}" --target "fuzz_$target"
done

out=build/fuzz-campaign/$target
rm -rf "$out"
mkdir -p "$out/corpus"
cp tests/fuzz/corpus/$target/* "$out/corpus/"
# copies, so that builds during the run leave the running targets alone
cp build/fuzz-fast/tests/fuzz/fuzz_$target "$out/"
cp build/fuzz/tests/fuzz/fuzz_$target "$out/fuzz_${target}_asserts"
exe=$out/fuzz_$target
flags=(-max_len=4096 -timeout=60 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$out/"
       -max_total_time="$seconds")

echo "== fuzz_$target: $runs runs in $jobs job(s), log in $out/log"
status=0
if [ "$jobs" -gt 1 ]; then
  # -fork splits the runs over jobs processes and goes on past a finding
  "$exe" "${flags[@]}" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -runs="$runs" "$out/corpus" >"$out/log" 2>&1 || status=$?
else
  "$exe" "${flags[@]}" -runs="$runs" "$out/corpus" >"$out/log" 2>&1 || status=$?
fi
tail -n 15 "$out/log"

echo "== replaying the $(ls "$out/corpus" | wc -l) inputs kept with assertions on"
"$out/fuzz_${target}_asserts" "${flags[@]}" -runs=0 "$out/corpus" >"$out/replay.log" 2>&1 || status=$?
tail -n 3 "$out/replay.log"

# Only the inputs that reach code the kept corpus does not join it (edges,
# not hit counts: that keeps the corpus small).
echo "== merging what adds coverage into tests/fuzz/corpus/$target"
"$exe" -merge=1 -use_counters=0 -max_len=4096 -timeout=60 tests/fuzz/corpus/$target "$out/corpus" \
    >"$out/merge.log" 2>&1
echo "$(ls tests/fuzz/corpus/$target | wc -l) inputs, $(du -sk tests/fuzz/corpus/$target | cut -f1) KB"
ls "$out" | grep -E '^(crash|leak|timeout|oom|slow-unit)-' || echo "no findings"
exit $status
