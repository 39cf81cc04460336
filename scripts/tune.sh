#!/usr/bin/env bash
# The tuned evaluation's weights from nothing, in one command: builds the
# release engine and quelmar_tune, plays and labels the positions
# (scripts/tuning_data.py; skipped when the data file is already there)
# and fits the weights into src/eval/tuned_weights.h. The same seed and
# game count give the same data and the same table.
# Usage: scripts/tune.sh [SEED [GAMES [WORKERS [EPOCHS]]]]
#   defaults: seed 1, 45000 games (about 2.5 million positions), 8 workers,
#   1000 epochs. The data goes to build/tuning/positions-<seed>-<games>.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
seed=${1:-1}
games=${2:-45000}
workers=${3:-8}
epochs=${4:-1000}
data="build/tuning/positions-$seed-$games.txt"
scripts/build.sh release
if [ ! -s "$data" ]; then
  start=$SECONDS
  scripts/tuning_data.py --games "$games" --workers "$workers" --seed "$seed" --out "$data.part"
  mv "$data.part" "$data"
  echo "data: $((SECONDS - start)) s"
fi
start=$SECONDS
build/release/tools/tune/quelmar_tune --data "$data" --seed "$seed" --threads "$workers" \
  --epochs "$epochs" --write src/eval/tuned_weights.h
echo "fit: $((SECONDS - start)) s"
