# Shared by fuzz_smoke.sh and fuzz_long.sh (sourced from the repository root): the fuzz build
# and each target's run options.
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
FUZZ_TARGETS=(fuzz_scene_load fuzz_chunk_reader fuzz_solve fuzz_settings)

# Installs clang and builds the targets (and the seed writer) into FUZZ_BUILD_DIR: -O2 with
# debug lines and with assertions on, since assertions are half of what fuzzing checks.
fuzz_build() {
  bash scripts/setup_fuzz.sh
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$FUZZ_BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DGEOLUME_FUZZ=ON -DGEOLUME_CUDA=OFF \
    -DGEOLUME_BENCH=OFF >/dev/null
  cmake --build "$FUZZ_BUILD_DIR" -j "$(nproc)" --target "${FUZZ_TARGETS[@]}" fuzz_seeds
}

# libFuzzer options of one target. max_len: scene seeds are about 2 KB and the loader's limits
# show well below 16 KB; a chunk stream needs no more than 4 KB to nest and overrun; solve
# inputs are at most ~6 KB (scalars, 255 river points, a 32 x 32 sculpt grid). timeout: a run
# takes milliseconds, so seconds mean a hang. rss_limit_mb: the loader may allocate a 4 MB
# sculpt grid per chunk and the solve a few MB; 2 GB means a runaway allocation. Settings files:
# a manifest is about 8 KB and the nesting limit shows at 130 bytes; 512 MB is far above one.
fuzz_options() {
  case "$1" in
    fuzz_scene_load) echo "-max_len=16384 -timeout=10 -rss_limit_mb=2048" ;;
    fuzz_chunk_reader) echo "-max_len=4096 -timeout=5 -rss_limit_mb=1024" ;;
    fuzz_solve) echo "-max_len=8192 -timeout=20 -rss_limit_mb=2048" ;;
    fuzz_settings) echo "-max_len=16384 -timeout=5 -rss_limit_mb=512" ;;
    *) echo "unknown fuzz target $1" >&2; return 1 ;;
  esac
}

# Undefined behaviour already aborts (-fno-sanitize-recover); libFuzzer itself checks for
# leaks after an input that allocated more than it freed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}
