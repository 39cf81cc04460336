#!/usr/bin/env bash
# Builds the release engine and starts it at its console prompt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh release | { grep "left out" || true; }
exec build/release/quelmar
