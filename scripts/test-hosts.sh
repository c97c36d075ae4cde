#!/usr/bin/env bash
# The deliverables as customers build against them:
#  - on each dist/ folder, the Microsoft-ABI host and the C host
#    (scripts/run-hosts.sh) on the simulated board and on Wine's own
#    services, and beside the simulated DLL of its simulated/ folder, with
#    its board and without;
#  - the release archives (scripts/test-archives.sh);
#  - the native package installed and used (scripts/test-install.sh);
#  - the win64 archives built again elsewhere, byte for byte the same
#    (scripts/test-reproducible.sh).
# Builds dist/ first (scripts/build-dist.sh; quick when it is up to date).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-dist.sh >/dev/null
for tree in win32-release win64-release; do
  cmake --build --preset "$tree" --target BrelDravoSimAttach >/dev/null
done

export WINEPREFIX="$PWD/build/wine-prefix"
trap 'wineserver -k 2>/dev/null || true' EXIT

for arch in win32 win64; do
  # The simulator does not depend on the build: one attach DLL per arch.
  attach=build/$arch-release/bin/BrelDravoSimAttach.dll
  for config in debug release; do
    bash scripts/run-hosts.sh --attach "$attach" "dist/$arch/$config"
    bash scripts/run-hosts.sh "dist/$arch/$config"
    # The simulated DLL brings its board; without one it behaves as the real
    # DLL on a PC without a board.
    bash scripts/run-hosts.sh --board "dist/$arch/$config/simulated"
    BRELDRAVO_SIM_BOARD=absent bash scripts/run-hosts.sh "dist/$arch/$config/simulated"
  done
done
bash scripts/test-archives.sh
bash scripts/test-install.sh
bash scripts/test-reproducible.sh win64
