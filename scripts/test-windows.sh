#!/usr/bin/env bash
# Builds the four Windows DLLs into dist/ (scripts/build-dist.sh), then their
# tests, and runs them under Wine: the suites on the simulated board, the DLL
# on Wine's own services, the export and import tables of the file, the class
# of each build. The trees share one Wine prefix (build/wine-prefix, made by
# the first run); no wineserver is left running afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-dist.sh

export WINEPREFIX="$PWD/build/wine-prefix"
trap 'wineserver -k 2>/dev/null || true' EXIT

for tree in win32-debug win32-release win64-debug win64-release; do
  cmake --build --preset "$tree"
  # The file tested is the file shipped.
  cmp "build/$tree/bin/BrelDravo.dll" "dist/${tree%-*}/${tree#*-}/BrelDravo.dll"
  ctest --preset "$tree"
done
