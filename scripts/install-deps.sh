#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with.
# Runs as root (CI) or through sudo; non-interactive.
set -euo pipefail

packages=(
  build-essential cmake ninja-build
  googletest libgtest-dev libgmock-dev
  # fuzzing (scripts/fuzz.sh), memcheck and callgrind, benchmarks (scripts/bench.sh)
  clang-14 libclang-rt-14-dev valgrind libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q "${missing[@]}"
fi
