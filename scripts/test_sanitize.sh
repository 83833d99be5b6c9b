#!/usr/bin/env bash
# Builds the whole test suite with address and undefined-behaviour sanitizers (Debug, CUDA and
# benchmarks off) into build-asan/ and runs it. Any sanitizer report fails the test it ran in.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export BUILD_DIR=${BUILD_DIR:-build-asan}
BUILD_TYPE=Debug bash scripts/build.sh -DGEOLUME_SANITIZE=ON -DGEOLUME_CUDA=OFF \
  -DGEOLUME_TESTS=ON -DGEOLUME_BENCH=OFF "$@"
# Undefined behaviour stops the program (the default only prints and goes on), so ctest sees it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
