#!/usr/bin/env bash
# Cross-builds BrelDravo.dll for 32-bit (win32) and 64-bit (win64) Windows
# hosts, debug and release, with mingw-w64, and puts each with its
# module-definition file, MinGW import library and header into
# dist/<win32|win64>/<debug|release>/ with BrelDravo.hpp, dravo.exe (and
# the i2c-tools names' launchers beside it: i2cget.exe, ...) and a
# README.txt, and the simulated DLL with the same files into its simulated/
# folder; then the archives of both builds per architecture and
# dist/SHA256SUMS (scripts/make-archives.sh). The debug information of the
# stripped DLLs and exes goes to dist/<arch>-symbols/<debug|release>/, the
# same folders, for the symbols archives. Builds those alone; the same trees
# (build/<arch>-<config>) hold the tests that scripts/test-windows.sh builds
# and runs on these same files.
#
#   build-dist.sh [win32|win64]   one architecture only (its archives alone)
set -euo pipefail
cd "$(dirname "$0")/.."

archs=(win32 win64)
[ $# -eq 0 ] || archs=("$@")
for arch in "${archs[@]}"; do
  for config in debug release; do
    tree=$arch-$config
    cmake --preset "$tree" >/dev/null
    cmake --build --preset "$tree" --target BrelDravo dravo BrelDravoSimulated BrelDravoSimulatedDravo \
      dravo_i2ctools_names
    rm -rf "dist/$arch/$config" "dist/$arch-symbols/$config"
    cmake --install "build/$tree" --prefix "dist/$arch/$config" --component Unspecified >/dev/null
    cmake --install "build/$tree" --prefix "dist/$arch-symbols/$config" --component symbols >/dev/null
  done
done

# The release archives and their checksums.
bash scripts/make-archives.sh "${archs[@]}"
