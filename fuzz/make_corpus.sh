#!/usr/bin/env bash
# Remakes the seed corpora in fuzz/corpus/: scenes saved by geolume (a new terrain, one with a
# river, one with many parameters set) as payloads, plus fuzz_seeds' hand-made seeds, and the
# solve's regression inputs in fuzz/regressions/. Needs
# build/geolume (scripts/build.sh) and build-fuzz/fuzz/fuzz_seeds (scripts/fuzz_smoke.sh).
# Crash inputs never go into the corpus, which every smoke run starts from.
set -euo pipefail
cd "$(dirname "$0")/.."
GEOLUME=${GEOLUME:-build/geolume}
SEEDS=${SEEDS:-build-fuzz/fuzz/fuzz_seeds}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# rollouts loads the terrain and lays out its parameters without a solve, so saving is quick.
"$GEOLUME" --quiet --save "$tmp/default_terrain.scene" rollouts >/dev/null
"$GEOLUME" --quiet --river "-300,-300;0,100;300,300" --save "$tmp/river_terrain.scene" \
  rollouts >/dev/null
"$GEOLUME" --quiet --name Ridges --save "$tmp/many_settings.scene" \
  --set terrain.size=2500 --set terrain.resolution=96 --set terrain.height=640.5 \
  --set terrain.seed=77 --set terrain.octaves=14 --set terrain.ridge=0.9 --set terrain.warp=1.2 \
  --set terrain.offsetX=-12.5 --set terrain.type=4 --set terrain.terraces=6 \
  --set terrain.terraceSharp=0.8 --set terrain.plateau=0.3 --set terrain.island=0.6 \
  --set terrain.strata=5 --set terrain.smoothIters=3 --set terrain.droplets=50 \
  --set terrain.dropRadius=4 --set terrain.terraceTilt=12 --set terrain.terraceDir=210 \
  --set terrain.useGPU=off --set terrain.cap=off --set terrain.detailErosion=0 \
  --set terrain.erosionIters=20 --set terrain.thermalIters=4 rollouts >/dev/null
"$SEEDS" fuzz "$tmp"/*.scene
ls -l fuzz/corpus/* fuzz/regressions/*
