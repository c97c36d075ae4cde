#!/usr/bin/env bash
# dravo gui: builds dravo (the debug preset's tree), runs the server's API
# and security tests, then the browser tests in headless Chromium, then its
# benchmark briefly. With
# --screenshots DIR the browser tests save their screenshots there (the
# README's come from docs/gui: bash scripts/test-gui.sh --screenshots docs/gui).
set -euo pipefail
cd "$(dirname "$0")/.."

python=/usr/bin/python3
shots=""
if [ "${1:-}" = "--screenshots" ]; then
    shots=$(realpath -m "$2")
fi

cmake --preset debug >/dev/null
cmake --build --preset debug --target dravo
ctest --test-dir build/debug -L gui --output-on-failure

export DRAVO=$PWD/build/debug/tools/dravo/dravo
export DRAVO_EXAMPLE_MAP=$PWD/tools/dravo/example.map
export DRAVO_EXAMPLE_IMAGE=$PWD/tools/dravo/example-image.txt
export DRAVO_GUI_SCREENSHOTS=${shots:-$PWD/build/debug/gui-screenshots}
"$python" -m pytest -q -p no:cacheprovider tools/dravo/gui/tests/browser
# The benchmark, briefly, so that it keeps working (its figures: README).
"$python" tools/dravo/gui/bench/gui_bench.py --brief
