#!/usr/bin/env bash
# Runs every test stage, or the one named:
#   bash scripts/test.sh [STAGE]
# A stage is one line below: its name, the stages it waits for, the build
# trees it builds in, and the command that runs it. All stages: up to
# STAGE_LANES (2) at once, so that a core one stage leaves idle (Wine's
# serial tests, a fuzzer) serves another; a stage starts in the order below
# once what it waits for has passed and no running stage builds in one of its
# trees. Each one's output is printed when it ends; a failed stage lets those
# running end, starts no other, and fails the run. The times of all close it.
set -euo pipefail
cd "$(dirname "$0")/.."

# ctest runs a tree's tests in parallel unless told otherwise.
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

names=()
afters=()
trees=()
commands=()
stage() { names+=("$1"); afters+=("$2"); trees+=("$3"); commands+=("$4"); }

# Every tracked C and C++ file as .clang-format has it.
stage format '' '' 'git ls-files -z "*.c" "*.cc" "*.cpp" "*.h" "*.hpp" | xargs -0 clang-format-14 --dry-run -Werror'
# The library, the simulator and the tests: debug, release, sanitizers.
stage native '' 'debug release sanitize' 'for preset in debug release sanitize; do cmake --workflow --preset "$preset"; done'
# The four Windows DLLs, cross-built into dist/ and tested under Wine.
stage windows '' 'win32-debug win32-release win64-debug win64-release wine' 'bash scripts/test-windows.sh'
# Hosts built against the deliverables: the Microsoft-ABI and C hosts on
# each DLL, the release archives, the installed native package.
stage hosts 'windows' 'win32-debug win32-release win64-debug win64-release wine release checks' 'bash scripts/test-hosts.sh'
# The fuzz corpus replayed, then a bounded fuzzing run.
stage fuzz '' 'fuzz' 'bash scripts/fuzz.sh ci'
# The native suites under Valgrind memcheck.
stage memcheck 'native' 'debug' 'bash scripts/memcheck.sh'
# The benchmarks built and run once, briefly, so they keep working.
stage bench 'native' 'release' 'BENCH_REPETITIONS=1 bash scripts/bench.sh --benchmark_min_time=0.001 >/dev/null'
# The Python package: its tests on the simulated board, mypy --strict, and
# its benchmark run briefly; the Windows wheels from dist/.
stage python 'native windows' 'debug' 'bash scripts/test-python.sh'
# dravo gui: its API and security tests, and its page in headless Chromium.
stage gui 'native windows' 'debug win64-release wine' 'bash scripts/test-gui.sh'

usage() {
  echo "usage: $0 [$(IFS='|'; echo "${names[*]}")]" >&2
  exit 2
}

# One stage alone, its output as it comes.
if [ $# -gt 0 ]; then
  [ $# -eq 1 ] || usage
  for i in "${!names[@]}"; do
    if [ "${names[$i]}" = "$1" ]; then
      echo "=== stage $1"
      start=$SECONDS
      bash -euo pipefail -c "${commands[$i]}"
      echo "=== stage $1 passed in $((SECONDS - start)) s"
      exit 0
    fi
  done
  usage
fi

lanes=${STAGE_LANES:-2}
logs=build/stage-logs
rm -rf "$logs"
mkdir -p "$logs"

declare -A state=() started=() wall=() pid_stage=()
for name in "${names[@]}"; do state[$name]=waiting; done
failed=0
running=0

# Whether stage i may start now.
ready() {
  local i=$1 after tree other j
  for after in ${afters[$i]}; do [ "${state[$after]}" = passed ] || return 1; done
  for j in "${!names[@]}"; do
    other=${names[$j]}
    [ "${state[$other]}" = running ] || continue
    for tree in ${trees[$i]}; do
      [[ " ${trees[$j]} " == *" $tree "* ]] && return 1
    done
  done
  return 0
}

launch() {
  local i=$1 name=${names[$1]}
  state[$name]=running
  started[$name]=$SECONDS
  echo "=== stage $name started"
  # The stage's CPU time (its processes' user and system seconds) goes
  # beside its log.
  (
    status=0
    bash -euo pipefail -c "${commands[$i]}" >"$logs/$name.log" 2>&1 </dev/null || status=$?
    times >"$logs/$name.times"
    exit $status
  ) &
  pid_stage[$!]=$name
  running=$((running + 1))
}

# The user and system seconds of a stage's processes, added up.
cpu_seconds() {
  tail -n 1 "$logs/$1.times" | tr 'ms' '  ' |
    awk '{ printf "%d", $1 * 60 + $2 + $3 * 60 + $4 }'
}

while :; do
  if [ $failed -eq 0 ]; then
    for i in "${!names[@]}"; do
      [ $running -lt "$lanes" ] || break
      [ "${state[${names[$i]}]}" = waiting ] && ready "$i" && launch "$i"
    done
  fi
  [ $running -gt 0 ] || break
  status=0
  wait -n -p done_pid || status=$?
  name=${pid_stage[$done_pid]}
  running=$((running - 1))
  wall[$name]=$((SECONDS - ${started[$name]}))
  echo "=== stage $name"
  cat "$logs/$name.log"
  if [ $status -eq 0 ]; then
    state[$name]=passed
    echo "=== stage $name passed in ${wall[$name]} s"
  else
    state[$name]=failed
    failed=1
    echo "=== stage $name FAILED (exit $status) after ${wall[$name]} s"
  fi
done

echo "=== stage times ($lanes at once, $(nproc) cores): wall and CPU seconds"
for name in "${names[@]}"; do
  case ${state[$name]} in
    passed | failed) printf '%-9s %-7s %6d s %7d CPU s\n' "$name" "${state[$name]}" "${wall[$name]}" "$(cpu_seconds "$name")" ;;
    *) printf '%-9s %-7s\n' "$name" "not run" ;;
  esac
done
echo "=== the whole run: $SECONDS s"
[ $failed -eq 0 ]
