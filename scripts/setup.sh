#!/usr/bin/env bash
# Installs every system package the build and the tests need (Debian, as root, no prompts).
set -euo pipefail
# assimp-utils and python3: the tests read the written mesh files back with an independent
# importer (tests/io/read_meshes.py runs the assimp command under Debian's /usr/bin/python3).
# librsvg2-bin: the mark picture test renders the SVG to PNG with rsvg-convert (read with PIL).
# pngcheck: the export tests check every written PNG with it besides PIL.
# libopenexr-dev: the program writes the float height images (.exr) with OpenEXR.
# python3-jsonschema, gdal-bin, python3-gdal (with numpy): the export tests validate the manifest
# against docs/manifest.schema.json and read the height files back with GDAL.
# libtinyobjloader-dev: geolume scatter reads its source objects from OBJ files with it.
# libdeflate-dev: the PNG encoder compresses its bands with libdeflate (faster than zlib).
# ccache: scripts/build.sh compiles through it when present (clones and work trees share it).
# python3-distributed, python3-pytest: scripts/geolume-world runs world builds on Dask, and the
# world tests (pytest under CTest) start a scheduler and workers of their own; the Python module
# geolume is tested with pytest too.
# pybind11-dev, python3-dev: the Python module geolume is built for the system Python 3.
# blender: the add-on's tests run Debian's Blender headless.
# clang-format-14, clang-tidy-14: the Style tests check formatting and run clang-tidy.
packages=(cmake ninja-build g++ make pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libdeflate-dev nlohmann-json3-dev libcli11-dev libtinygltf-dev libtinyobjloader-dev
  assimp-utils python3 python3-pil librsvg2-bin pngcheck libopenexr-dev python3-jsonschema
  gdal-bin python3-gdal python3-numpy python3-distributed python3-pytest pybind11-dev python3-dev
  blender clang-format-14 clang-tidy-14)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The tests validate .glb files with the Khronos validator, an npm package run by Node.js; a
# machine with its own node and npm keeps them.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
