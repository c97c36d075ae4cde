# Sourced by bench.sh and callgrind.sh: brings the benchmarks of the release
# tree up to date (build/release, whose preset builds them beside the
# tests) and sets $build to it; or BENCH_BUILD, configured from the same
# preset with BENCH_CMAKE_ARGS added.
build=${BENCH_BUILD:-build/release}
cmake --preset release -B "$build" ${BENCH_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target dravo_bench dravo_input_bench >/dev/null
