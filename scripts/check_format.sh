#!/usr/bin/env bash
# Fails, listing the files, when a C++ or CUDA source of the repository differs from what
# clang-format makes of it with the root's .clang-format. CLANG_FORMAT names the program.
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cu' '*.cuh')
else
  mapfile -t files < <(find . -path ./build\* -prune -o -type f \( -name '*.cpp' -o -name '*.h' \
    -o -name '*.cu' -o -name '*.cuh' \) -print)
fi
unformatted=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 40 "$CLANG_FORMAT" \
  --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: .*clang-format-violations.*/\1/p' |
  sort -u)
if [ -n "$unformatted" ]; then
  echo "not formatted with $CLANG_FORMAT (run $CLANG_FORMAT -i on them):"
  echo "$unformatted"
  exit 1
fi
echo "${#files[@]} files formatted"
