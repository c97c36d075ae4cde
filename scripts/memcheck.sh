#!/usr/bin/env bash
# Runs the whole native test suite under Valgrind memcheck: any memory error
# or leak (definite, indirect or possible) fails the test it occurs in.
# Memory still reachable at exit (the simulator's state, GoogleTest's) is not
# a leak. The debug tree's own tests, built once (the debug preset): the
# memcheck test preset sets Valgrind and its options as the command every
# test executable starts through (cmake/run-test.sh). Valgrind's report of a
# failing test is in its output.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset memcheck
