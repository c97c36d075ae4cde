#!/usr/bin/env bash
# Runs the whole native test suite under Valgrind memcheck: any memory error
# or leak (definite, indirect or possible) fails the test it occurs in.
# Memory still reachable at exit (the simulator's state, GoogleTest's) is not
# a leak. The debug tree's own tests, built once (the debug preset): the
# memcheck test preset sets Valgrind and its options as the command every
# test executable starts through (cmake/run-test.sh), and has each GoogleTest
# program run its cases in one process, or in a few shards where it is long
# (cmake/WholeProgramTests.cmake): a Valgrind start costs more than most
# cases. Valgrind's report of a failing test is in its output: a memory
# error between GoogleTest's lines for the case it happened in, a leak at the
# end, its stack through the test body that allocated it.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset memcheck
