#!/usr/bin/env bash
# The engine in the browser: builds the page with its WebAssembly engines,
# or serves it on this machine.
# Usage: scripts/web.sh build | serve [PORT]
#   build  the engine with threads and the one without (emscripten), and the
#          page with its board and rules (npm packages pinned in
#          web/package-lock.json); everything lands in build/web/site
#   serve  builds when needed and serves build/web/site at
#          http://localhost:PORT/ (8960 by default), cross-origin isolated
#          so that the engine may search in threads
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build/web

# Debian's emscripten finds its acorn through NODE_PATH (its system
# libraries come built, in a cache it never writes).
export NODE_PATH=/usr/share/nodejs

build_engine() {  # name, threads ON or OFF
  cmake_args=(-S . -B "$out/$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELMAR_WERROR=ON
              -DQUELMAR_TESTS=OFF -DQUELMAR_TUNER=OFF -DQUELMAR_PERF=OFF
              -DQUELMAR_WEB_THREADS="$2")
  # Of emcmake's and CMake's report, only the errors are shown.
  emcmake cmake "${cmake_args[@]}" > /dev/null 2> >(grep -v '^configure: ' >&2)
  cmake --build "$out/$1" --target quelmar
}

build() {
  build_engine engine-threads ON
  build_engine engine-single OFF
  if [ ! -d web/node_modules ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
    (cd web && npm ci --no-audit --no-fund --loglevel=error)
  fi
  site=$out/site
  rm -rf "$site"
  mkdir -p "$site/threads" "$site/single"
  cp "$out"/engine-threads/quelmar.{js,wasm,worker.js} "$site/threads/"
  cp "$out"/engine-single/quelmar.{js,wasm} "$site/single/"
  (cd web && node build.mjs "$site")
}

case "${1:-}" in
  build) build ;;
  serve)
    [ -f "$out/site/index.html" ] || build
    exec python3 web/serve.py "$out/site" "${2:-8960}" ;;
  *) echo "usage: scripts/web.sh build | serve [PORT]" >&2; exit 2 ;;
esac
