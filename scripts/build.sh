#!/usr/bin/env bash
# Configures and builds one flavour: release (default), debug, sanitize
# (AddressSanitizer and UndefinedBehaviorSanitizer) or tsan (ThreadSanitizer).
# Usage: scripts/build.sh [release|debug|sanitize|tsan [TARGET...]]
#   TARGET...  builds only these targets (and what they need), not all
# The tests are built when GoogleTest is there; QUELMAR_TESTS=ON in the
# environment makes them required, QUELMAR_TESTS=OFF leaves them out.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
shift || true
case "$flavour" in
  release)  args=(-DCMAKE_BUILD_TYPE=Release) ;;
  debug)    args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DQUELMAR_SANITIZE=ON) ;;
  tsan)     args=(-DCMAKE_BUILD_TYPE=Debug -DQUELMAR_TSAN=ON) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
# Of the configuration's report, only what it leaves out is shown.
cmake -S . -B "build/$flavour" -G Ninja -DQUELMAR_WERROR=ON \
      -DQUELMAR_TESTS="${QUELMAR_TESTS:-AUTO}" "${args[@]}" | { grep "left out" || true; }
if [ $# -gt 0 ]; then
  cmake --build "build/$flavour" --target "$@"
else
  cmake --build "build/$flavour"
fi
