#!/usr/bin/env bash
# Fuzzes the exports against the oracle in fuzz/, in its own build folder
# (build/fuzz) made with clang, libFuzzer, AddressSanitizer and UBSan.
#
#   bash scripts/fuzz.sh [ci]              replay fuzz/corpus, then fuzz for FUZZ_SECONDS (90)
#   bash scripts/fuzz.sh replay            replay fuzz/corpus only
#   bash scripts/fuzz.sh run SECONDS [JOBS] fuzz with JOBS processes (default 1); new inputs
#                                          go to build/fuzz/corpus-new, crashes to build/fuzz/finds
#   bash scripts/fuzz.sh merge             minimise fuzz/corpus and build/fuzz/corpus-new
#                                          into fuzz/corpus
#
# A crash or oracle violation stops the run with the input saved under
# build/fuzz/finds; rerun it alone with: build/fuzz/fuzz/dravo_fuzzer FILE
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
fuzzer=$build/fuzz/dravo_fuzzer
corpus=fuzz/corpus

cmake --workflow --preset fuzz >/dev/null
mkdir -p "$build/corpus-new" "$build/finds"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
common=(-timeout=10 -artifact_prefix="$build/finds/" -print_final_stats=1)

replay() {
  echo "fuzz: replaying $(ls "$corpus" | wc -l) corpus inputs"
  "$fuzzer" "${common[@]}" -runs=0 "$corpus"
}

fuzz_for() {
  local seconds=$1 jobs=${2:-1}
  echo "fuzz: fuzzing for ${seconds}s with $jobs job(s)"
  if [ "$jobs" -gt 1 ]; then
    "$fuzzer" "${common[@]}" -fork="$jobs" -max_total_time="$seconds" "$build/corpus-new" "$corpus"
  else
    "$fuzzer" "${common[@]}" -max_total_time="$seconds" "$build/corpus-new" "$corpus"
  fi
}

case "${1:-ci}" in
  ci) replay && fuzz_for "${FUZZ_SECONDS:-90}" ;;
  replay) replay ;;
  run) fuzz_for "${2:?seconds}" "${3:-1}" ;;
  merge)
    merged=$(mktemp -d)
    "$fuzzer" -merge=1 "$merged" "$corpus" "$build/corpus-new" 2>&1 | tail -2
    rm -rf "$corpus"
    mv "$merged" "$corpus"
    echo "fuzz: $(ls "$corpus" | wc -l) inputs in $corpus"
    ;;
  *) echo "usage: $0 [ci|replay|run SECONDS [JOBS]|merge]" >&2; exit 2 ;;
esac
