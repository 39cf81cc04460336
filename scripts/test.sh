#!/usr/bin/env bash
# Builds every flavour and runs the tests: everything in the release build
# (deep perft, the games under xboard and polyglot at fast clocks, the
# README's xboard commands, the Debian package and the web page in a
# headless browser included), the unit and
# protocol tests under the sanitizers (a debug build: assertions on), the
# searches in several threads under ThreadSanitizer, the unit tests under
# valgrind but for the long ones, and a short fuzzing pass.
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

# Under valgrind the unit tests run some twenty times slower; these repeat
# one search or perft over many positions, depths or runs, and run in full
# in the release and sanitizer builds. What they reach (make and unmake,
# Chess960 castling, the search and its limits, the levels) the other unit
# tests reach in shorter runs.
valgrind_leaves_out=(
  'chess960.perft_*'
  perft.standard_positions_at_shallow_depth
  search.bench_node_count_is_the_signature
  search_tree.shallow_searches_of_varied_positions
  search_limits.node_limit_stops_at_that_count_on_the_unlimited_tree
  search_limits.levels_take_free_material_and_vary_within_their_margin
)

scripts/install-deps.sh
jobs=$(nproc)

# Each flavour builds what its stage runs: release everything (the tests,
# the benchmarks and the header check too), debug the unit tests for
# valgrind, sanitize the engine and the unit tests, tsan the engine.
echo "== build release"
QUELMAR_TESTS=ON scripts/build.sh release
echo "== build debug"
QUELMAR_TESTS=ON scripts/build.sh debug unit_tests
echo "== build sanitize"
QUELMAR_TESTS=ON scripts/build.sh sanitize quelmar unit_tests
echo "== build tsan"
QUELMAR_TESTS=ON scripts/build.sh tsan quelmar

# The web page's engines and bundle, for the web label's browser tests.
leave_out=()
if command -v emcc >/dev/null && command -v chromium >/dev/null && command -v chromedriver >/dev/null; then
  echo "== build web"
  scripts/web.sh build
else
  echo "== web page left out: emscripten, chromium or chromium-driver could not be installed"
  leave_out=(web)
fi

echo "== tests, release build"
if [ $quick -eq 1 ]; then
  leave_out+=(slow)
elif [ $games -eq 0 ]; then
  leave_out+=(e2e)
fi
if [ ${#leave_out[@]} -gt 0 ]; then
  ctest --test-dir build/release --output-on-failure -j "$jobs" -LE "$(IFS='|'; echo "${leave_out[*]}")"
else
  ctest --test-dir build/release --output-on-failure -j "$jobs"
fi

echo "== tests, sanitize build (AddressSanitizer, UndefinedBehaviorSanitizer, assertions)"
# The protocol sessions' second run with the modern search is left to the
# release build: under the sanitizers the modern search is walked by its
# unit tests, the switch's sessions in all three protocols and half the
# quit runs, and the reruns would add five minutes on two cores.
QUELMAR_QUIT_RUNS=40 ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L "unit|protocol" -LE modern_rerun

echo "== searches in several threads and leaving during them, ThreadSanitizer build"
QUELMAR_QUIT_RUNS=60 ctest --test-dir build/tsan --output-on-failure -R "protocol.(modern.)?test_(threads|quit)"

# valgrind and the fuzzers each keep one core busy and wait on no clock,
# so they run side by side; the fuzzers' report comes after valgrind's.
echo "== unit tests under valgrind memcheck, debug build; fuzzing, a short pass of each target"
fuzz_log=$(mktemp)
scripts/fuzz.sh 500 >"$fuzz_log" 2>&1 &
fuzz_pid=$!
filter=$(IFS=:; echo "-${valgrind_leaves_out[*]}")
status=0
valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    build/debug/tests/unit_tests --gtest_brief=1 --gtest_filter="$filter" || status=1
wait "$fuzz_pid" || status=1
cat "$fuzz_log"
rm -f "$fuzz_log"
exit $status
