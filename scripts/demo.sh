#!/usr/bin/env bash
# Installs what is missing, builds the library and dravo, and runs the demo
# session (tools/dravo/demo.dravo) on the simulated board, whose two I2C
# targets start from tools/dravo/example-image.txt and behave as the chips of
# tools/dravo/example-chips.txt: a status bit that settles after a command, a
# temperature that moves, an EEPROM busy for its write cycle.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --native
cmake --preset release >/dev/null
cmake --build --preset release --target dravo >/dev/null

trace=build/demo-trace.txt
rm -f "$trace"
echo "dravo on the simulated board, running tools/dravo/demo.dravo:"
echo
BRELDRAVO_SIM_TRACE="$trace" BRELDRAVO_SIM_IMAGE=tools/dravo/example-image.txt \
  BRELDRAVO_SIM_CHIPS=tools/dravo/example-chips.txt \
  build/release/tools/dravo/dravo run -x tools/dravo/demo.dravo
echo
echo "Every exchange the board saw ($(grep -c '^exchange' "$trace") of them) is in $trace, e.g.:"
grep -m 3 '^exchange' "$trace"
echo
echo "Try it yourself: build/release/tools/dravo/dravo --help"
