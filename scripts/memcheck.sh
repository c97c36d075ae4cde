#!/usr/bin/env bash
# Runs the whole native test suite under Valgrind memcheck: any memory error
# or leak (definite, indirect or possible) fails the test it occurs in.
# Memory still reachable at exit (the simulator's state, GoogleTest's) is not
# a leak. Logs: build/memcheck/Testing/Temporary/MemoryChecker.*.log
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/memcheck
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$(nproc)"

options=(
  --error-exitcode=99
  --leak-check=full
  --show-leak-kinds=definite,indirect,possible
  --errors-for-leak-kinds=definite,indirect,possible
  --num-callers=30
)
ctest --test-dir "$build" -T memcheck -j "$(nproc)" --output-on-failure \
  --overwrite MemoryCheckCommand="$(command -v valgrind)" \
  --overwrite MemoryCheckCommandOptions="${options[*]}"
