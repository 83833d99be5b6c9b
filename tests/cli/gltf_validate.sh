#!/usr/bin/env bash
# Validates a glTF/GLB file with the Khronos validator (npm package gltf-validator), installing
# the package into BUILD_DIR/node on first use. Usage: gltf_validate.sh FILE [BUILD_DIR]
#        gltf_validate.sh --install [BUILD_DIR]   (install only)
# Exit 0: valid; 1: the validator found errors; 2: node/npm or the package is unavailable.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
file="$1"
build="$(cd "${2:-$here/../../build}" 2>/dev/null && pwd)" || { echo "no build folder" >&2; exit 2; }
prefix="$build/node"
package="gltf-validator@2.0.0-dev.3.10"
installed() { [ -f "$prefix/node_modules/gltf-validator/package.json" ]; }

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "gltf_validate: node and npm are needed (scripts/setup.sh installs them)" >&2
  exit 2
fi
if ! installed; then
  mkdir -p "$prefix"
  # One installer at a time when tests run in parallel; the others wait and reuse it.
  exec 9>"$prefix/.install.lock"
  flock 9
  for attempt in 1 2 3; do
    installed && break
    npm install --prefix "$prefix" --no-audit --no-fund --no-save --loglevel=error "$package" \
      >&2 && break
    sleep $((attempt * 2))
  done
  flock -u 9
  installed || { echo "gltf_validate: cannot install $package" >&2; exit 2; }
fi
[ "$file" = "--install" ] && exit 0
NODE_PATH="$prefix/node_modules" exec node "$here/validate_gltf.js" "$file"
