#!/usr/bin/env bash
# Sets up, builds and runs the main job: the texture set of a default terrain exported into out/.
# Only what the program needs is installed and built (no tests, no benchmarks: scripts/test.sh
# adds them in the same build folder).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh main
bash scripts/build.sh -DGEOLUME_TESTS=OFF -DGEOLUME_BENCH=OFF -DGEOLUME_PYTHON_MODULE=OFF
./"${BUILD_DIR:-build}"/geolume export "${1:-out}"
