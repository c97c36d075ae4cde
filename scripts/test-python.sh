#!/usr/bin/env bash
# The Python package breldravo (python/): builds the native library it loads,
# runs its tests on the simulated board, checks its types with mypy --strict
# and runs its benchmark briefly, so that it keeps working; then builds its
# wheel into dist/, and the Windows wheels too when dist/ holds the DLLs
# (scripts/build-dist.sh).
# Debian's Python (/usr/bin/python3), whatever python3 comes first on PATH.
set -euo pipefail
cd "$(dirname "$0")/.."

python=/usr/bin/python3
# The debug preset's tree (build/debug), which the native stage builds too.
cmake --preset debug >/dev/null
cmake --build --preset debug --target BrelDravo
export BRELDRAVO_LIBRARY=$PWD/build/debug/src/libBrelDravo.so

cd python
"$python" -m pytest -q -p no:cacheprovider
"$python" -m mypy --strict --no-incremental breldravo tests examples bench tools
"$python" bench/binding_bench.py --brief >/dev/null

# The wheels, offline, with Debian's build and setuptools.
"$python" -m build --no-isolation --wheel --outdir ../dist . >/dev/null 2>&1 ||
  "$python" -m build --no-isolation --wheel --outdir ../dist .
# The build's metadata would register the package's pytest plugin in this tree.
rm -rf breldravo.egg-info
if [ -f ../dist/win32/release/simulated/BrelDravo.dll ] && [ -f ../dist/win64/release/simulated/BrelDravo.dll ]; then
  "$python" tools/windows_wheels.py ../dist ../dist/breldravo-1.0.0-py3-none-any.whl >/dev/null
elif [ "${CI:-}" = true ]; then
  echo "python: dist/ lacks the DLLs the Windows wheels hold: run scripts/build-dist.sh first" >&2
  exit 1
else
  echo "python: warning: the Windows wheels are left out: dist/ lacks the DLLs (scripts/build-dist.sh builds them)" >&2
fi
ls ../dist/breldravo-*.whl
