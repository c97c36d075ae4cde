#!/usr/bin/env bash
# Builds the four Windows DLLs and their simulated twins into dist/
# (scripts/build-dist.sh), then their tests, and runs them under Wine: the
# suites on the simulated board, the DLL on Wine's own services, the export
# and import tables of the files, the class of each build, dravo.exe on the
# simulated DLL. The trees share one Wine prefix (build/wine-prefix, made by the
# first run); no wineserver is left running afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-dist.sh

root=$PWD
. scripts/wine-env.sh
trap 'wineserver -k 2>/dev/null || true' EXIT

for tree in win32-debug win32-release win64-debug win64-release; do
  cmake --build --preset "$tree"
  # The files tested are the files shipped.
  dist="dist/${tree%-*}/${tree#*-}"
  cmp "build/$tree/bin/BrelDravo.dll" "$dist/BrelDravo.dll"
  cmp "build/$tree/bin/simulated/BrelDravo.dll" "$dist/simulated/BrelDravo.dll"
  cmp "build/$tree/bin/simulated/dravo.exe" "$dist/simulated/dravo.exe"
  # The i2c-tools names' launchers (i2cget.exe, ...) in both folders.
  for launcher in "$dist"/i2c*.exe; do
    name=${launcher##*/}
    cmp "build/$tree/bin/$name" "$launcher"
    cmp "build/$tree/bin/simulated/$name" "$dist/simulated/$name"
  done
  # The simulated DLL's host files are the real DLL's.
  for file in BrelDravo.h BrelDravo.def BrelDravo.lib libBrelDravo.dll.a; do
    cmp "$dist/$file" "$dist/simulated/$file"
  done
  ctest --preset "$tree"
done
