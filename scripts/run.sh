#!/usr/bin/env bash
# Sets up, builds and runs the main job: the texture set of a default terrain exported into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
./"${BUILD_DIR:-build}"/geolume export "${1:-out}"
