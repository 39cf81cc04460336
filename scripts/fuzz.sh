#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a number of
# executions from the seed corpora (copies, so the seeds stay as they are).
# Usage: scripts/fuzz.sh [runs per target, default 20000]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELMAR_FUZZ=ON \
    -DQUELMAR_TESTS=OFF -DQUELMAR_PERF=OFF >/dev/null
cmake --build build/fuzz --target fuzz_commands fuzz_fen
for target in commands fen; do
  work=$(mktemp -d)
  cp tests/fuzz/corpus/$target/* "$work/"
  echo "== fuzz_$target: $runs runs"
  # Crash and slow-input files go to the scratch folder, which a failure
  # leaves in place (its path is in the fuzzer's report), not to the
  # working directory.
  build/fuzz/tests/fuzz/fuzz_$target -runs="$runs" -max_len=4096 -timeout=60 \
      -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$work/" "$work" 2>&1 | tail -n 12
  rm -rf "$work"
done
