#!/bin/sh
# Makes the Wine prefix $WINEPREFIX unless an earlier run made it, then starts
# a wineserver and Wine's own services that stay until `wineserver -k`, so
# that each test process starts quickly. Run before tests run in parallel:
# Wine processes started together in a new prefix race to make it.
set -eu
: "${WINEPREFIX:?set WINEPREFIX}"
ready="$WINEPREFIX/.made-by-wine-prefix-sh"
if [ ! -f "$ready" ]; then
  wineboot --init
  wineserver --wait
  touch "$ready"
fi
# Detached from our output: a test runner waits for every process that holds
# it, and the services would hold it for as long as they run. A server that
# already runs (started by the caller's own run of this script) is kept: it
# refuses a second one.
wineserver --persistent </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1
