#!/usr/bin/env bash
# World build benchmark: plans a K x K world of T-sample tiles (default the 4 x 4 world of 4033,
# 16129 samples a side, coarse grid 2048, the full texture set) and builds it on a local Dask
# cluster once per worker count given, each run in a fresh folder under OUT (deleted after its
# figures are read, unless KEEP=1). Prints, per run, the core count and load average beside the
# wall time, the sum of the task times, the time no task ran (scheduling overhead) and each
# worker's peak resident memory.
#   bash bench/bench_world.sh OUT [WORKERS...]      e.g. bash bench/bench_world.sh /tmp/world 1 2 4
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: bench_world.sh OUT [WORKERS...]}
shift
workers=("${@:-1}")
K=${K:-4}
T=${T:-4033}
G=${GEOLUME:-build/geolume}
for w in "${workers[@]}"; do
  dir="$out/world_${K}x${K}_${T}_w$w"
  rm -rf "$dir"
  "$G" --quiet --deterministic --set terrain.resolution=2048 \
    --river "-450,-200;-100,50;450,120" world plan "$dir" --tiles "$K" --tile-size "$T" \
    --profile "${PROFILE:-unreal}"
  echo "workers=$w cores=$(nproc) at start: $(uptime)"
  /usr/bin/python3 scripts/geolume-world build "$dir" --workers "$w" --geolume "$G" | tail -1
  echo "at end: $(uptime)"
  /usr/bin/python3 - "$dir/run.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
peaks = sorted(v / 1048576 for v in r["workerPeakRssKiB"].values())
print(f"wall {r['wallSeconds']:.1f} s, tasks {r['taskSeconds']:.1f} s, idle {r['idleSeconds']:.2f} s "
      f"({100 * r['idleSeconds'] / r['taskSeconds']:.2f} % of the task time), "
      f"peak RSS per worker {', '.join(f'{p:.2f}' for p in peaks)} GiB")
by = {}
for t in r["tasks"]:
    step = t["task"].split()[0] if "texture" not in t["task"] else "texture"
    by.setdefault(step, []).append(t["end"] - t["start"])
print("  " + ", ".join(f"{k} {len(v)} x {sum(v) / len(v):.1f} s" for k, v in by.items()))
PY
  [ "${KEEP:-0}" = 1 ] || rm -rf "$dir"
done
