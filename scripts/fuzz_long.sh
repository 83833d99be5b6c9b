#!/usr/bin/env bash
# A long fuzz run of one target: scripts/fuzz_long.sh TARGET [SECONDS] [JOBS]. Builds into
# build-fuzz/, then runs JOBS processes (default 6) for SECONDS (default 3600) on a working
# corpus in build-fuzz/corpus/TARGET/ that grows from fuzz/corpus/TARGET/ and is kept between
# runs. Crash inputs go to build-fuzz/artifacts/TARGET/, logs to build-fuzz/logs/TARGET/. New
# seeds for the committed corpus are picked by hand from the working corpus (never crashes).
# A worker stops at its first find; with KEEP_GOING=1 the run uses libFuzzer's fork mode
# instead and goes on past crashes, hangs and out-of-memory inputs, collecting them all.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/fuzz_common.sh
TARGET=${1:?usage: scripts/fuzz_long.sh TARGET [SECONDS] [JOBS]}
RUN_SECONDS=${2:-3600}
JOBS=${3:-6}
fuzz_options "$TARGET" >/dev/null
fuzz_build

work="$FUZZ_BUILD_DIR/corpus/$TARGET"
logs="$FUZZ_BUILD_DIR/logs/$TARGET"
mkdir -p "$work" "$logs" "$FUZZ_BUILD_DIR/artifacts/$TARGET"
rm -f "$logs"/*.log
marker="$logs/started"
touch "$marker"
status=0
fuzzer="$PWD/$FUZZ_BUILD_DIR/fuzz/$TARGET"
artifacts="$PWD/$FUZZ_BUILD_DIR/artifacts/$TARGET/"
if [ "${KEEP_GOING:-0}" = 1 ]; then
  mode=(-fork="$JOBS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
else
  mode=(-jobs="$JOBS" -workers="$JOBS")
fi
# In -jobs mode each worker writes fuzz-N.log in the folder it starts in; what the fuzzer itself
# prints (all of fork mode's log) goes to run.log.
# shellcheck disable=SC2046
(cd "$logs" && "$fuzzer" $(fuzz_options "$TARGET") "${mode[@]}" \
  -max_total_time="$RUN_SECONDS" -print_final_stats=1 -artifact_prefix="$artifacts" \
  "$OLDPWD/$work" "$OLDPWD/fuzz/corpus/$TARGET" >run.log 2>&1) || status=$?
# Inputs run: the workers' final stats in -jobs mode (run.log repeats their logs), the last
# "#N" total of fork mode.
if ls "$logs"/fuzz-*.log >/dev/null 2>&1; then
  runs=$(cat "$logs"/fuzz-*.log |
    awk '/^stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  for f in "$logs"/fuzz-*.log; do
    echo "  $(basename "$f"): $(grep -oE '#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "$f" | tail -1 || true)"
  done
else
  runs=$(grep -oE '^#[0-9]+' "$logs/run.log" | tail -1 | tr -d '#')
  echo "  run.log: $(grep -oE '^#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "$logs/run.log" | tail -1 || true)"
fi
echo "$TARGET: ${runs:-0} inputs in $JOBS processes"
found=$(find "$FUZZ_BUILD_DIR/artifacts/$TARGET" -type f -newer "$marker" | wc -l)
echo "$TARGET: $found new crash/leak/timeout inputs in $FUZZ_BUILD_DIR/artifacts/$TARGET/"
[ "$found" -eq 0 ] && [ "$status" -eq 0 ]
