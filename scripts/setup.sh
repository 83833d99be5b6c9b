#!/usr/bin/env bash
# Installs the system packages the build needs (Debian, as root, no prompts): with "main", only
# those of the program and the module (scripts/run.sh); without, those of the tests and
# benchmarks too (scripts/test.sh).
set -euo pipefail
# The program and the module: compilers and build tools; libpng and zlib (the host's PNG codec);
# libdeflate-dev: the PNG encoder compresses its bands with libdeflate (faster than zlib);
# nlohmann-json, CLI11 (command line, manifests); tinygltf (.glb meshes); libopenexr-dev (the
# float height images, .exr); libtinyobjloader-dev (geolume scatter reads its source objects
# from OBJ files). ccache: scripts/build.sh compiles through it when present (clones and work
# trees share it).
packages=(cmake ninja-build g++ make pkg-config ccache libpng-dev zlib1g-dev libdeflate-dev
  nlohmann-json3-dev libcli11-dev libtinygltf-dev libtinyobjloader-dev libopenexr-dev)
# The tests and benchmarks only:
# libgtest-dev, libgmock-dev, libbenchmark-dev: GoogleTest and Google Benchmark.
# assimp-utils and python3: the tests read the written mesh files back with an independent
# importer (tests/io/read_meshes.py runs the assimp command under Debian's /usr/bin/python3).
# librsvg2-bin: the mark picture test renders the SVG to PNG with rsvg-convert (read with PIL).
# pngcheck: the export tests check every written PNG with it besides PIL.
# python3-jsonschema, gdal-bin, python3-gdal (with numpy): the export tests validate the manifest
# against docs/manifest.schema.json and read the height files back with GDAL.
# python3-distributed, python3-pytest: scripts/geolume-world runs world builds on Dask, and the
# world tests (pytest under CTest) start a scheduler and workers of their own; the Python module
# geolume is tested with pytest too.
# pybind11-dev, python3-dev: the Python module geolume is built for the system Python 3.
# blender: the add-on's tests run Debian's Blender headless.
# clang-format-14, clang-tidy-14: the Style tests check formatting and run clang-tidy.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev assimp-utils python3 python3-pil
  librsvg2-bin pngcheck python3-jsonschema gdal-bin python3-gdal python3-numpy
  python3-distributed python3-pytest pybind11-dev python3-dev blender clang-format-14
  clang-tidy-14)
[ "${1:-}" = main ] || packages+=("${test_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The tests validate .glb files with the Khronos validator, an npm package run by Node.js; a
# machine with its own node and npm keeps them.
if [ "${1:-}" != main ] && { ! command -v node >/dev/null || ! command -v npm >/dev/null; }; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
