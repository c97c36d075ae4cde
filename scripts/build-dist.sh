#!/usr/bin/env bash
# Cross-builds BrelDravo.dll for 32-bit (win32) and 64-bit (win64) Windows
# hosts, debug and release, with mingw-w64, and puts each with its
# module-definition file, MinGW import library and header into
# dist/<win32|win64>/<debug|release>/. The build trees (build/<arch>-<config>)
# also hold the tests that scripts/test-windows.sh runs on these same files.
# Then the archives of both builds per architecture (scripts/make-archives.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${BRELDRAVO_JOBS:-$(nproc)}

for arch in win32 win64; do
  case $arch in
    win32) toolchain=cmake/mingw-i686.cmake ;;
    win64) toolchain=cmake/mingw-x86_64.cmake ;;
  esac
  for config in debug release; do
    tree=build/$arch-$config
    cmake -S . -B "$tree" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE="${config^}" \
      -DBRELDRAVO_WINE_PREFIX="$PWD/build/wine-prefix" >/dev/null
    cmake --build "$tree" -j "$jobs"
    rm -rf "dist/$arch/$config"
    cmake --install "$tree" --prefix "dist/$arch/$config" >/dev/null
  done
done

# The release archives and their checksums.
bash scripts/make-archives.sh
