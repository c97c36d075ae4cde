#!/usr/bin/env bash
# Builds the four Windows DLLs into dist/ (scripts/build-dist.sh) and runs
# their tests under Wine: the suites on the simulated board, the DLL on Wine's
# own services, the export and import tables of the file, the class of each
# build. The trees share one Wine prefix (build/wine-prefix, made by the
# first run); no wineserver is left running afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-dist.sh

export WINEPREFIX="$PWD/build/wine-prefix"
trap 'wineserver -k 2>/dev/null || true' EXIT

for tree in win32-debug win32-release win64-debug win64-release; do
  # The file tested is the file shipped.
  cmp "build/$tree/bin/BrelDravo.dll" "dist/${tree%-*}/${tree#*-}/BrelDravo.dll"
  ctest --test-dir "build/$tree" --output-on-failure
done
