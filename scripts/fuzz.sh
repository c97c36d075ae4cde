#!/usr/bin/env bash
# Fuzzes in its own build folder (build/fuzz) made with clang, libFuzzer,
# AddressSanitizer and UBSan. Two targets:
#   exports  the library's exports against the oracle in fuzz/ (fuzz/corpus)
#   cli      dravo's command line, scripts, sessions and register maps
#            (fuzz/cli, corpus fuzz/cli/corpus)
#   gui      dravo gui's request handling: arbitrary requests to its API and
#            the events they send the other tabs (tools/dravo/gui/fuzz,
#            corpus tools/dravo/gui/fuzz/corpus), inputs up to 128 KiB
#
#   bash scripts/fuzz.sh [ci]              replay the corpora, then fuzz the exports for
#                                          FUZZ_SECONDS (90) and, beside it, the cli for
#                                          CLI_FUZZ_SECONDS (60) then the gui for
#                                          GUI_FUZZ_SECONDS (30)
#   bash scripts/fuzz.sh replay            replay the corpora only
#   bash scripts/fuzz.sh run SECONDS [JOBS] [TARGET]
#                                          fuzz TARGET (default exports) with JOBS processes
#                                          (default 1); new inputs go to build/fuzz/corpus-new
#                                          (cli: build/fuzz/cli-new), crashes to build/fuzz/finds
#   bash scripts/fuzz.sh merge [TARGET]    minimise the target's corpus and its new inputs
#                                          into its corpus
#
# A crash or oracle violation stops the run with the input saved under
# build/fuzz/finds; rerun it alone with: build/fuzz/fuzz/dravo_fuzzer FILE
# (or build/fuzz/fuzz/cli/dravo_cli_fuzzer FILE).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz

cmake --workflow --preset fuzz >/dev/null
mkdir -p "$build/corpus-new" "$build/cli-new" "$build/gui-new" "$build/finds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
common=(-timeout=10 -artifact_prefix="$build/finds/" -print_final_stats=1)

# Sets fuzzer, corpus, new and options for a target. The gui's inputs may
# be as long as a request body that nests deep (128 KiB).
target() {
  options=()
  case "$1" in
    exports) fuzzer=$build/fuzz/dravo_fuzzer corpus=fuzz/corpus new=$build/corpus-new ;;
    cli) fuzzer=$build/fuzz/cli/dravo_cli_fuzzer corpus=fuzz/cli/corpus new=$build/cli-new ;;
    gui) fuzzer=$build/tools/dravo/gui/fuzz/dravo_gui_fuzzer corpus=tools/dravo/gui/fuzz/corpus new=$build/gui-new
         options=(-max_len=131072) ;;
    *) echo "unknown fuzz target $1 (exports, cli or gui)" >&2; exit 2 ;;
  esac
}

replay() {
  target "$1"
  echo "fuzz: replaying $(ls "$corpus" | wc -l) $1 corpus inputs"
  "$fuzzer" "${common[@]}" "${options[@]}" -runs=0 "$corpus"
}

fuzz_for() {
  local seconds=$1 jobs=${2:-1}
  target "${3:-exports}"
  echo "fuzz: fuzzing ${3:-exports} for ${seconds}s with $jobs job(s)"
  if [ "$jobs" -gt 1 ]; then
    "$fuzzer" "${common[@]}" "${options[@]}" -fork="$jobs" -max_total_time="$seconds" "$new" "$corpus"
  else
    "$fuzzer" "${common[@]}" "${options[@]}" -max_total_time="$seconds" "$new" "$corpus"
  fi
}

case "${1:-ci}" in
  ci)
    replay exports && replay cli && replay gui
    # Two lines side by side, so a second core does not wait: the exports
    # in one, the cli then the gui in the other; each line's output is
    # printed when it ends.
    fuzz_for "${FUZZ_SECONDS:-90}" 1 exports >"$build/exports.log" 2>&1 &
    exports=$!
    status=0
    { fuzz_for "${CLI_FUZZ_SECONDS:-60}" 1 cli && fuzz_for "${GUI_FUZZ_SECONDS:-30}" 1 gui; } \
      >"$build/cli-gui.log" 2>&1 || status=1
    wait "$exports" || status=1
    cat "$build/exports.log" "$build/cli-gui.log"
    exit $status
    ;;
  replay) replay exports && replay cli && replay gui ;;
  run) fuzz_for "${2:?seconds}" "${3:-1}" "${4:-exports}" ;;
  merge)
    target "${2:-exports}"
    merged=$(mktemp -d)
    # The cli corpus keeps one input per new edge (not per hit count), so
    # that it stays small.
    edges=()
    [ "${2:-exports}" = cli ] && edges=(-use_counters=0 -use_cmp=0)
    "$fuzzer" -merge=1 "${edges[@]}" "${options[@]}" "$merged" "$corpus" "$new" 2>&1 | tail -2
    rm -rf "$corpus"
    mv "$merged" "$corpus"
    echo "fuzz: $(ls "$corpus" | wc -l) inputs in $corpus"
    ;;
  *) echo "usage: $0 [ci|replay|run SECONDS [JOBS] [exports|cli|gui]|merge [exports|cli|gui]]" >&2; exit 2 ;;
esac
