#!/usr/bin/env bash
# Builds a profile-guided Release engine (GCC only) in BUILD_DIR: an
# instrumented engine, trained on bench and two perft counts, then the
# engine again with the profile it wrote; copies it to OUTPUT. It plays
# exactly as the plain Release build. Further arguments go to CMake's
# configuration (compiler, flags).
# Usage: scripts/pgo-build.sh BUILD_DIR OUTPUT [cmake arguments...]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mkdir -p "$1" && cd "$1" && pwd)
output=$2
shift 2
profile="$dir/pgo-profile"
rm -rf "$profile"
cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELMAR_TESTS=OFF \
      -DQUELMAR_PERF=OFF -DQUELMAR_INSTALL_PGO=OFF -DQUELMAR_PGO=GENERATE \
      -DQUELMAR_PGO_DIR="$profile" "$@" >/dev/null
cmake --build "$dir" --target quelmar
# Bench and perft on the command line end by themselves; the kiwipete
# count runs in an empty directory, away from any quelmar.ini.
"$dir/quelmar" bench >/dev/null
"$dir/quelmar" perft 5 >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(
  cd "$scratch"
  printf 'setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1\nperft 4\nquit\n' |
    "$dir/quelmar" >/dev/null
)
cmake -S "$src" -B "$dir" -DQUELMAR_PGO=USE >/dev/null
cmake --build "$dir" --target quelmar
mkdir -p "$(dirname "$output")"
[ "$dir/quelmar" -ef "$output" ] || cp "$dir/quelmar" "$output"
