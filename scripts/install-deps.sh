#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with.
# Runs as root (CI) or through sudo; non-interactive.
set -euo pipefail

packages=(
  build-essential cmake ninja-build
  googletest libgtest-dev libgmock-dev
  # dravo: line editing at a terminal, JSON output; groff checks its man page
  libedit-dev nlohmann-json3-dev groff-base
  # the style check of the C and C++ files (scripts/test.sh format)
  clang-format-14 git
  # the installed package's pkg-config consumer (packaging/checks/install_check.sh)
  pkg-config
  # fuzzing (scripts/fuzz.sh), memcheck and callgrind, benchmarks (scripts/bench.sh)
  clang-14 libclang-rt-14-dev valgrind libbenchmark-dev
  # the Python package (python/): its tests, type checks and offline install
  python3 python3-pytest mypy python3-venv python3-setuptools python3-pip python3-build python3-wheel
  # the picture in docs/architecture.md, rendered again by its test
  graphviz
  # dravo gui: its web server (Boost.Beast, header only), its plot, and the
  # browser its tests drive (scripts/test.sh gui)
  libboost1.74-dev libjs-dygraphs chromium chromium-driver python3-selenium
  # which addresses a gui under test listens on (ss, tools/dravo/gui/tests)
  iproute2
)
# The Windows DLLs: mingw-w64's cross compilers (posix thread model) and
# Wine to test them, wine32 for the 32-bit ones. --native leaves them out.
if [ "${1:-}" != "--native" ]; then
  packages+=(
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    wine wine64 wine32:i386
    # BrelDravo.lib (llvm-dlltool, cmake/ImportLibraries.cmake), the
    # Microsoft-ABI host (clang-cl is clang-14 --driver-mode=cl; lld-link)
    # and the release archives' checks (packaging/checks/run_hosts.sh,
    # packaging/checks/archive_check.sh)
    lld-14 llvm-14 zip unzip
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # wine32 is an i386 package.
  if [ "${1:-}" != "--native" ]; then
    dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q "${missing[@]}"
fi
