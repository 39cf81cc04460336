#!/usr/bin/env bash
# Configures and builds one flavour: release (default), debug, sanitize or
# pgo (a Release engine built twice in build/pgo: instrumented, trained on
# bench and perft, then optimised with that profile; GCC only).
# Usage: scripts/build.sh [release|debug|sanitize|pgo]
# The tests are built when GoogleTest is there; QUELMAR_TESTS=ON in the
# environment makes them required, QUELMAR_TESTS=OFF leaves them out.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
case "$flavour" in
  release)  args=(-DCMAKE_BUILD_TYPE=Release) ;;
  debug)    args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DQUELMAR_SANITIZE=ON) ;;
  pgo)      args=(-DCMAKE_BUILD_TYPE=Release) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
if [ "$flavour" = pgo ]; then
  dir="$PWD/build/pgo"
  profile="$dir/pgo-profile"
  rm -rf "$profile"
  cmake -S . -B "$dir" -G Ninja -DQUELMAR_WERROR=ON -DQUELMAR_TESTS=OFF -DQUELMAR_PERF=OFF \
        -DQUELMAR_PGO=GENERATE -DQUELMAR_PGO_DIR="$profile" "${args[@]}" >/dev/null
  cmake --build "$dir" --target quelmar
  "$dir/quelmar" bench >/dev/null
  "$dir/quelmar" perft 5 >/dev/null
  scratch=$(mktemp -d)
  (
    cd "$scratch"
    printf 'setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\nperft 4\nquit\n' |
      "$dir/quelmar" >/dev/null
  )
  rm -rf "$scratch"
  cmake -S . -B "$dir" -DQUELMAR_PGO=USE >/dev/null
  cmake --build "$dir" --target quelmar
  exit 0
fi
# Of the configuration's report, only what it leaves out is shown.
cmake -S . -B "build/$flavour" -G Ninja -DQUELMAR_WERROR=ON \
      -DQUELMAR_TESTS="${QUELMAR_TESTS:-AUTO}" "${args[@]}" | { grep "left out" || true; }
cmake --build "build/$flavour"
