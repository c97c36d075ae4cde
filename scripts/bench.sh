#!/usr/bin/env bash
# Benchmarks the library on the simulator (bench/): the timed cases with
# Google Benchmark, then the callgrind instruction counts, each ending in
# Markdown tables (docs/performance.md keeps the latest). Figures, not
# pass/fail. Extra arguments go to the benchmark binary, e.g.
#   bash scripts/bench.sh --benchmark_filter=ReadI2C
# BENCH_REPETITIONS (default 5) sets the repetitions whose median is taken;
# BENCH_BUILD and BENCH_CMAKE_ARGS another build folder and its options, e.g.
#   BENCH_BUILD=build/bench-lto BENCH_CMAKE_ARGS=-DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON bash scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/bench-build.sh

echo "## Machine"
echo
echo "- CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores"
echo "- $(uname -sr); $(c++ --version | head -1); Google Benchmark $(dpkg-query -W -f='${Version}' libbenchmark-dev 2>/dev/null || echo '?')"
echo
echo "## Timed (median of ${BENCH_REPETITIONS:-5})"
"$build/bench/dravo_bench" --benchmark_repetitions="${BENCH_REPETITIONS:-5}" \
  --benchmark_report_aggregates_only=true "$@"
echo
echo "## dravo on large and endless inputs"
echo
"$build/bench/dravo_input_bench"
echo
echo "## Instructions (callgrind)"
echo
BENCH_BUILD="$build" bash scripts/callgrind.sh
