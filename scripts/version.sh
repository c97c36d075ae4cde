#!/usr/bin/env bash
# Prints the project's version, as project() in CMakeLists.txt (the one place
# it is written) gives it: version=$(bash scripts/version.sh).
set -euo pipefail
sed -n 's/^project(BrelDravo VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt"
