#!/usr/bin/env bash
# Builds the library, the simulator and the tests in the debug, release and
# sanitizer configurations and runs every test; then the Windows DLLs under
# Wine, the fuzz corpus and a bounded fuzzing run, memcheck, a brief
# benchmark run, and the Python package. `bash scripts/test.sh python` runs
# only the Python package's stage.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = python ]; then
  exec bash scripts/test-python.sh
fi

jobs=$(nproc)

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "build/$dir" -G Ninja "$@" >/dev/null
  cmake --build "build/$dir" -j "$jobs"
  ctest --test-dir "build/$dir" -j "$jobs" --output-on-failure
}

build_and_test debug -DCMAKE_BUILD_TYPE=Debug
build_and_test release -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test sanitize -DCMAKE_BUILD_TYPE=Debug -DBRELDRAVO_SANITIZE=ON

# The Windows DLLs, cross-built into dist/ and tested under Wine.
bash scripts/test-windows.sh

# Fuzzing: corpus replay and a bounded run; the test suite under memcheck;
# the benchmarks built and run once, briefly, so they keep working.
bash scripts/fuzz.sh ci
bash scripts/memcheck.sh
BENCH_REPETITIONS=1 bash scripts/bench.sh --benchmark_min_time=0.001 >/dev/null

# The Python package: its tests on the simulated board, mypy, its benchmark.
bash scripts/test-python.sh
