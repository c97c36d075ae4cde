#!/usr/bin/env bash
# dravo gui: builds dravo (the debug preset's tree), runs the server's API
# and security tests, then the browser tests in headless Chromium, then its
# benchmark briefly; then the browser tests' main path against dravo.exe on
# the simulated DLL under Wine (the win64-release tree).
#   bash scripts/test-gui.sh [--screenshots DIR] [--native]
# --screenshots DIR saves the browser tests' screenshots there (the README's:
# bash scripts/test-gui.sh --screenshots docs/gui); --native leaves Wine out.
set -euo pipefail
cd "$(dirname "$0")/.."

python=/usr/bin/python3
shots=""
wine=1
while [ $# -gt 0 ]; do
    case "$1" in
        --screenshots) shots=$(realpath -m "$2"); shift 2 ;;
        --native) wine=""; shift ;;
        *) echo "usage: $0 [--screenshots DIR] [--native]" >&2; exit 2 ;;
    esac
done

cmake --preset debug >/dev/null
cmake --build --preset debug --target dravo
ctest --test-dir build/debug -L gui --output-on-failure

export DRAVO=$PWD/build/debug/tools/dravo/dravo
export DRAVO_GUI_SCREENSHOTS=${shots:-$PWD/build/debug/gui-screenshots}
"$python" -m pytest -q -p no:cacheprovider tools/dravo/gui/tests/browser
# The benchmark, briefly, so that it keeps working (its figures: README).
"$python" tools/dravo/gui/bench/gui_bench.py --brief

[ -n "$wine" ] || exit 0
# dravo.exe beside the simulated DLL, started through Wine by a wrapper.
cmake --preset win64-release >/dev/null
cmake --build --preset win64-release --target BrelDravoSimulated BrelDravoSimulatedDravo
root=$PWD
. scripts/wine-env.sh
trap 'stop_wine_started_here' EXIT
wrapper=$PWD/build/win64-release/dravo-gui-wine.sh
printf '#!/bin/sh\nexec wine %s "$@"\n' "$PWD/build/win64-release/bin/simulated/dravo.exe" >"$wrapper"
chmod +x "$wrapper"
DRAVO=$wrapper DRAVO_GUI_SCREENSHOTS=$PWD/build/win64-release/gui-screenshots \
    "$python" -m pytest -q -p no:cacheprovider tools/dravo/gui/tests/browser \
    -k "field_bit_written or failing_exchange or without_its_token"
