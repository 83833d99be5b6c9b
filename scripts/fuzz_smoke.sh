#!/usr/bin/env bash
# Builds the fuzz targets into build-fuzz/, replays the inputs each once failed on
# (fuzz/regressions/TARGET/), and runs each for SECONDS (default 60), all three at once, from
# its seed corpus in fuzz/corpus/ (left unchanged: new inputs go to a scratch folder). Any
# crash, leak, timeout, out-of-memory or sanitizer report fails the run; its input is kept
# under build-fuzz/artifacts/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz_common.sh
SECONDS_PER_TARGET=${1:-60}
fuzz_build

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Replays the inputs the target once failed on (fuzz/regressions/TARGET/), then fuzzes.
run_target() {
  local t=$1
  # shellcheck disable=SC2046
  if [ -d "fuzz/regressions/$t" ]; then
    "$FUZZ_BUILD_DIR/fuzz/$t" $(fuzz_options "$t") -runs=0 \
      -artifact_prefix="$FUZZ_BUILD_DIR/artifacts/$t/regression-" "fuzz/regressions/$t" || return 1
  fi
  # shellcheck disable=SC2046
  "$FUZZ_BUILD_DIR/fuzz/$t" $(fuzz_options "$t") -max_total_time="$SECONDS_PER_TARGET" \
    -print_final_stats=1 -artifact_prefix="$FUZZ_BUILD_DIR/artifacts/$t/" \
    "$scratch/$t" "fuzz/corpus/$t"
}
pids=()
for t in "${FUZZ_TARGETS[@]}"; do
  mkdir -p "$scratch/$t" "$FUZZ_BUILD_DIR/artifacts/$t"
  run_target "$t" >"$scratch/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!FUZZ_TARGETS[@]}"; do
  t=${FUZZ_TARGETS[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: clean, $(grep -E '^stat::number_of_executed_units' "$scratch/$t.log" |
      awk '{print $2}') inputs, $(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$scratch/$t.log" | tail -1)"
  else
    failed=1
    echo "$t: FAILED (inputs kept in $FUZZ_BUILD_DIR/artifacts/$t/)"
    grep -E -A40 '^==[0-9]+==ERROR|runtime error|^fuzz_[a-z_]+: |ALARM|out-of-memory|LeakSanitizer' \
      "$scratch/$t.log" | head -60 || tail -40 "$scratch/$t.log"
  fi
done
exit $failed
