# Sourced by bench.sh and callgrind.sh: brings the benchmark tree up to date
# and sets $build to it. The bench preset's tree (build/bench), or BENCH_BUILD
# configured from the same preset with BENCH_CMAKE_ARGS added.
build=${BENCH_BUILD:-build/bench}
cmake --preset bench -B "$build" ${BENCH_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" >/dev/null
