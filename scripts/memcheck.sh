#!/usr/bin/env bash
# Runs the whole native test suite under Valgrind memcheck: any memory error
# or leak (definite, indirect or possible) fails the test it occurs in.
# Memory still reachable at exit (the simulator's state, GoogleTest's) is not
# a leak. Valgrind's options are in the memcheck test preset.
# Logs: build/memcheck/Testing/Temporary/MemoryChecker.*.log
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset memcheck
# With -T, ctest takes the tree from --test-dir, not from the preset.
ctest --preset memcheck --test-dir build/memcheck -T memcheck -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
