#!/usr/bin/env bash
# Builds every flavour and runs the tests: everything in the release build
# (deep perft, the games under xboard and polyglot at fast clocks, the
# README's xboard commands and the Debian package included), the unit and
# protocol tests under the sanitizers and in the debug build (assertions
# on), the searches in several threads under ThreadSanitizer, the unit
# tests under valgrind, and a short fuzzing pass.
# Usage: scripts/test.sh [--quick | --no-games | --full]
#   --quick     leaves out the slow label (deep perft and the games)
#   --no-games  leaves out only the games (label e2e)
#   --full      plays the games at the clocks of a casual game
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
games=1
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  --no-games) games=0 ;;
  --full) export QUELMAR_E2E=full ;;
  *) echo "usage: scripts/test.sh [--quick | --no-games | --full]" >&2; exit 2 ;;
esac

scripts/install-deps.sh
jobs=$(nproc)

for flavour in release debug sanitize tsan; do
  echo "== build $flavour"
  QUELMAR_TESTS=ON scripts/build.sh "$flavour"
done

echo "== tests, release build"
if [ $quick -eq 1 ]; then
  ctest --test-dir build/release --output-on-failure -j "$jobs" -LE slow
elif [ $games -eq 0 ]; then
  ctest --test-dir build/release --output-on-failure -j "$jobs" -LE e2e
else
  ctest --test-dir build/release --output-on-failure -j "$jobs"
fi

for flavour in debug sanitize; do
  echo "== tests, $flavour build"
  QUELMAR_QUIT_RUNS=60 ctest --test-dir "build/$flavour" --output-on-failure -j "$jobs" -L "unit|protocol"
done

echo "== searches in several threads and leaving during them, ThreadSanitizer build"
QUELMAR_QUIT_RUNS=60 ctest --test-dir build/tsan --output-on-failure -R "protocol.test_(threads|quit)"

echo "== unit tests under valgrind memcheck, debug build"
valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    build/debug/tests/unit_tests --gtest_brief=1

echo "== fuzzing, a short pass of each target"
scripts/fuzz.sh 500
