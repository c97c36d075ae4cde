#!/usr/bin/env bash
# Hunts tests that pass or fail by chance: runs every CTest tree of the
# native stage (debug, release, sanitize) and the Python and browser suites
# REPEATS times (default 10) in shuffled order, with twice as many parallel
# jobs as cores, and prints each test that failed at least once with its
# output. Run it before every hand-in:
#   bash scripts/flake-hunt.sh [REPEATS]
# Builds what is missing first (the native stage's trees). Exit 0 when no
# test failed. Logs and JUnit reports: build/flake-hunt/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

repeats=${1:-10}
jobs=$((2 * $(nproc)))
python=/usr/bin/python3
out=build/flake-hunt
rm -rf "$out"
mkdir -p "$out"

for preset in debug release sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
done

status=0
reports=()
note() { echo "flake-hunt: $*"; }

# Each native tree through its test preset (the sanitizers' options
# included): every test repeated until it fails, in random order.
for preset in debug release sanitize; do
  note "$preset: ctest, $repeats shuffled repeats, $jobs jobs"
  ctest --preset "$preset" --schedule-random --repeat "until-fail:$repeats" \
    -j "$jobs" --output-junit "$PWD/$out/ctest-$preset.xml" \
    >"$out/ctest-$preset.log" 2>&1 || status=1
  reports+=("$out/ctest-$preset.xml")
  grep -E "tests passed|Total Test time" "$out/ctest-$preset.log" | sed 's/^/  /'
done

# The pytest suites: REPEATS runs each, each in an order of its own
# (scripts/pytest_shuffle.py; its log's first line gives the seed), as many at
# once as jobs allows, each with a report of its own.
export BRELDRAVO_LIBRARY=$PWD/build/debug/src/libBrelDravo.so
export DRAVO=$PWD/build/debug/tools/dravo/dravo
pytest_runs() {
  local name=$1 dir=$2 parallel=$3
  shift 3
  note "$name: $repeats shuffled runs, $parallel at once"
  local pids=() run seed
  for run in $(seq 1 "$repeats"); do
    seed=$RANDOM
    echo "PYTEST_SHUFFLE_SEED=$seed" >"$out/pytest-$name-$run.log"
    (cd "$dir" && DRAVO_GUI_SCREENSHOTS="$root/$out/screenshots-$name-$run" \
      PYTHONPATH="$root/scripts" PYTEST_SHUFFLE_SEED="$seed" \
      "$python" -m pytest -q -p no:cacheprovider -p pytest_shuffle \
      --junitxml="$root/$out/pytest-$name-$run.xml" "$@" >>"$root/$out/pytest-$name-$run.log" 2>&1) &
    reports+=("$out/pytest-$name-$run.xml")
    pids+=($!)
    if [ ${#pids[@]} -ge "$parallel" ]; then
      wait "${pids[0]}" || status=1
      pids=("${pids[@]:1}")
    fi
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  # Each run's closing line, without its time: "10 x 149 passed".
  for run in $(seq 1 "$repeats"); do tail -n 1 "$out/pytest-$name-$run.log"; done |
    sed -E 's/ in [0-9.]+s.*//; s/=//g; s/^ *//' | sort | uniq -c | sed -E 's/^ *([0-9]+) /  \1 x /'
}
pytest_runs python python "$jobs" tests
# A browser apiece: as many at once as there are cores.
pytest_runs browser tools/dravo/gui/tests/browser "$(nproc)" .

# Every report expected: one missing is a run that failed before it wrote one.
"$python" scripts/junit-failures.py "${reports[@]}" || status=1
exit $status
