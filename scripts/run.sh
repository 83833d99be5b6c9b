#!/usr/bin/env bash
# Sets up, builds and runs the main job: a solve of a default terrain into out/solve.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
./"${BUILD_DIR:-build}"/geolume solve --dump "${1:-out/solve}"
