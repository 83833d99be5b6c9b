#!/usr/bin/env bash
# Runs clang-tidy (the root's .clang-tidy: bug-prone constructs, needless copies; any finding
# fails) over the solver and io sources with the compile commands of BUILD_DIR. CLANG_TIDY
# names the program.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:?usage: check_tidy.sh BUILD_DIR}
CLANG_TIDY=${CLANG_TIDY:-clang-tidy}
mapfile -t files < <(ls solver/*.cpp io/*.cpp)
printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 4 "$CLANG_TIDY" -p "$BUILD_DIR" --quiet
echo "${#files[@]} files clean"
