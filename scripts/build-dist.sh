#!/usr/bin/env bash
# Cross-builds BrelDravo.dll for 32-bit (win32) and 64-bit (win64) Windows
# hosts, debug and release, with mingw-w64, and puts each with its
# module-definition file, MinGW import library and header into
# dist/<win32|win64>/<debug|release>/ with BrelDravo.hpp, dravo.exe and a
# README.txt; then the archives of both builds per architecture and
# dist/SHA256SUMS (scripts/make-archives.sh). Builds the DLL and dravo alone;
# the same trees (build/<arch>-<config>) hold the tests that
# scripts/test-windows.sh builds and runs on these same files.
set -euo pipefail
cd "$(dirname "$0")/.."

for tree in win32-debug win32-release win64-debug win64-release; do
  cmake --preset "$tree" >/dev/null
  cmake --build --preset "$tree" --target BrelDravo dravo
  dist=dist/${tree%-*}/${tree#*-}
  rm -rf "$dist"
  cmake --install "build/$tree" --prefix "$dist" >/dev/null
done

# The release archives and their checksums.
bash scripts/make-archives.sh
