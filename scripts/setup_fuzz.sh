#!/usr/bin/env bash
# Installs what the fuzz targets need on top of the main build's packages: clang with the
# libFuzzer and sanitizer runtimes, clang's OpenMP runtime, and llvm-symbolizer (llvm-14) for
# readable sanitizer stacks (Debian, as root, no prompts).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
packages=(clang-14 libclang-rt-14-dev libomp-14-dev llvm-14)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
