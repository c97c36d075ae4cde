#!/usr/bin/env bash
# Runs every test stage in order, or the one named:
#   bash scripts/test.sh [STAGE]
# A stage is one line below: its name and the command that runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

# ctest runs a tree's tests in parallel unless told otherwise.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

names=()
commands=()
stage() { names+=("$1"); commands+=("$2"); }

# Every tracked C and C++ file as .clang-format has it.
stage format 'git ls-files -z "*.c" "*.cc" "*.cpp" "*.h" "*.hpp" | xargs -0 clang-format-14 --dry-run -Werror'
# The library, the simulator and the tests: debug, release, sanitizers.
stage native 'for preset in debug release sanitize; do cmake --workflow --preset "$preset"; done'
# The four Windows DLLs, cross-built into dist/ and tested under Wine.
stage windows 'bash scripts/test-windows.sh'
# Hosts built against the deliverables: the Microsoft-ABI and C hosts on
# each DLL, the release archives, the installed native package.
stage hosts 'bash scripts/test-hosts.sh'
# The fuzz corpus replayed, then a bounded fuzzing run.
stage fuzz 'bash scripts/fuzz.sh ci'
# The native suites under Valgrind memcheck.
stage memcheck 'bash scripts/memcheck.sh'
# The benchmarks built and run once, briefly, so they keep working.
stage bench 'BENCH_REPETITIONS=1 bash scripts/bench.sh --benchmark_min_time=0.001 >/dev/null'
# The Python package: its tests on the simulated board, mypy --strict, and
# its benchmark run briefly.
stage python 'bash scripts/test-python.sh'
# dravo gui: its API and security tests, and its page in headless Chromium.
stage gui 'bash scripts/test-gui.sh'

run() {
  echo "=== stage $1"
  local start=$SECONDS
  bash -euo pipefail -c "$2"
  echo "=== stage $1 passed in $((SECONDS - start)) s"
}

if [ $# -eq 0 ]; then
  for i in "${!names[@]}"; do run "${names[$i]}" "${commands[$i]}"; done
  exit 0
fi
for i in "${!names[@]}"; do
  if [ "${names[$i]}" = "$1" ]; then
    run "${names[$i]}" "${commands[$i]}"
    exit 0
  fi
done
echo "usage: $0 [$(IFS='|'; echo "${names[*]}")]" >&2
exit 2
