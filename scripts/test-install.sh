#!/usr/bin/env bash
# Installs a native Release build into an empty prefix and builds programs
# against the installed files alone, as a customer does:
#  - the installed tree is packaging/tests/install-listing.txt exactly;
#  - the installed dravo --version names the installed library;
#  - BrelDravoConfigVersion.cmake accepts 1.x up to this version only;
#  - packaging/tests/consumer, a CMake project with
#    find_package(BrelDravo 1.0 REQUIRED), built and run on the simulated
#    board, its checked SPI read on a register reading 1 and on a failing
#    exchange; its source built with pkg-config too, run the same way;
#  - hosts/c/host.c built with `pkg-config --cflags --libs breldravo`, as C89
#    and as C11, run on the simulated board and without one.
# Builds the release preset (build/release) first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/checks.sh"

cmake --preset release >/dev/null
cmake --build --preset release >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/breldravo-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install build/release --prefix "$prefix" >/dev/null

expected=$(grep -v '^#' packaging/tests/install-listing.txt | sort)
found=$(find "$prefix" -mindepth 1 ! -type d \( -type l -printf '%P -> %l\n' -o -printf '%P\n' \) | sort)
if [ "$found" = "$expected" ]; then
  pass "installed tree"
else
  fail "installed tree (< expected, > found)"
  diff <(echo "$expected") <(echo "$found") || true
fi

out=$("$prefix/bin/dravo" --version)
if [ "$out" = "dravo $version
BrelDravo $version
loaded from $prefix/lib/libBrelDravo.so.$version" ]; then
  pass "installed dravo --version"
else
  fail "installed dravo --version printed:"
  echo "$out"
fi

# Same-major compatibility, as find_package asks the version file.
printf '%s\n' "include(\"$prefix/lib/cmake/BrelDravo/BrelDravoConfigVersion.cmake\")" \
  'message("${PACKAGE_VERSION_COMPATIBLE}")' >"$work/compatible.cmake"
compatible=""
for wanted in 1.0 1.0.0 1.9 0.9 2.0; do
  answer=$(cmake -DPACKAGE_FIND_VERSION=$wanted -DPACKAGE_FIND_VERSION_MAJOR=${wanted%%.*} \
    -P "$work/compatible.cmake" 2>&1) || true
  compatible+="$wanted:$answer "
done
if [ "$compatible" = "1.0:TRUE 1.0.0:TRUE 1.9:FALSE 0.9:FALSE 2.0:FALSE " ]; then
  pass "BrelDravoConfigVersion.cmake: same major, not newer"
else
  fail "BrelDravoConfigVersion.cmake answers $compatible"
fi

# find_package in a project of its own.
if cmake -S packaging/tests/consumer -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$work/consumer.log" 2>&1 &&
  cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 &&
  "$work/consumer/consumer" >>"$work/consumer.log" 2>&1 &&
  BRELDRAVO_SIM_FAIL_EXCHANGE=9 "$work/consumer/consumer" --second-spi-read-fails >>"$work/consumer.log" 2>&1; then
  pass "find_package consumer on the simulated board, checked SPI reads"
else
  fail "find_package consumer:"
  cat "$work/consumer.log"
fi

# pkg-config and the C host; the installed library is found through
# LD_LIBRARY_PATH, as for any library outside the system's folders.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# The C++ consumer with pkg-config: the checked SPI read's last-error
# functions come through the .pc file's libraries.
# shellcheck disable=SC2046
if g++ -std=c++17 -Wall -Wextra -Werror packaging/tests/consumer/consumer.cpp \
  $(pkg-config --cflags --libs breldravo) -o "$work/consumer-pc" >"$work/consumer-pc.log" 2>&1 &&
  LD_LIBRARY_PATH="$prefix/lib" "$work/consumer-pc" >>"$work/consumer-pc.log" 2>&1 &&
  LD_LIBRARY_PATH="$prefix/lib" BRELDRAVO_SIM_FAIL_EXCHANGE=9 "$work/consumer-pc" --second-spi-read-fails \
    >>"$work/consumer-pc.log" 2>&1; then
  pass "pkg-config C++ consumer on the simulated board, checked SPI reads"
else
  fail "pkg-config C++ consumer:"
  cat "$work/consumer-pc.log"
fi

for std in c89 c11; do
  # shellcheck disable=SC2046
  if ! gcc -std=$std -pedantic -Wall -Wextra -Werror hosts/c/host.c \
    $(pkg-config --cflags --libs breldravo) -o "$work/host-$std" 2>"$work/host-$std.log"; then
    fail "pkg-config C host, $std, does not build:"
    cat "$work/host-$std.log"
    continue
  fi
  for board in present absent; do
    if [ $board = present ]; then
      run=(env LD_LIBRARY_PATH="$prefix/lib" "$work/host-$std" --board)
    else
      run=(env LD_LIBRARY_PATH="$prefix/lib" BRELDRAVO_SIM_BOARD=absent "$work/host-$std")
    fi
    if "${run[@]}" >"$work/run.log" 2>&1; then
      pass "pkg-config C host, $std, board $board"
    else
      fail "pkg-config C host, $std, board $board:"
      cat "$work/run.log"
    fi
  done
done

if [ $failures -ne 0 ]; then
  echo "test-install: $failures checks FAILED"
  exit 1
fi
echo "test-install: all checks passed"
