#!/usr/bin/env bash
# Installs a native Release build into an empty prefix and builds programs
# against the installed files alone, as a customer does:
#  - the installed tree is packaging/tests/install-listing.txt exactly;
#  - the installed dravo --version names the installed library;
#  - BrelDravoConfigVersion.cmake accepts 1.x up to this version only;
#  - packaging/tests/consumer, a CMake project with
#    find_package(BrelDravo 1.0 REQUIRED), built and run on the simulated
#    board;
#  - hosts/c/host.c built with `pkg-config --cflags --libs breldravo`, as C89
#    and as C11, run on the simulated board and without one;
#  - the same consumer on the source tree, added with add_subdirectory and
#    with FetchContent from this folder: the same targets, and the parent's
#    build type (none given) left as it is.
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
  "$work/consumer/consumer" >>"$work/consumer.log" 2>&1; then
  pass "find_package consumer on the simulated board"
else
  fail "find_package consumer:"
  cat "$work/consumer.log"
fi

# pkg-config and the C host; the installed library is found through
# LD_LIBRARY_PATH, as for any library outside the system's folders.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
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

# The source tree as a parent's subproject.
for route in add_subdirectory FetchContent; do
  tree=$work/subproject-$route
  fetch=OFF
  [ $route = add_subdirectory ] || fetch=ON
  if cmake -S packaging/tests/consumer -B "$tree" -G Ninja -DBRELDRAVO_SOURCE_DIR="$root" \
    -DBRELDRAVO_FETCH=$fetch >"$tree.log" 2>&1 &&
    cmake --build "$tree" --target consumer >>"$tree.log" 2>&1 &&
    "$tree/consumer" >>"$tree.log" 2>&1; then
    pass "consumer on the source tree by $route"
  else
    fail "consumer on the source tree by $route:"
    cat "$tree.log"
  fi
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$tree/CMakeCache.txt")
  if [ -z "$build_type" ]; then
    pass "the parent's build type left empty by $route"
  else
    fail "the parent's build type set to '$build_type' by $route"
  fi
done

if [ $failures -ne 0 ]; then
  echo "test-install: $failures checks FAILED"
  exit 1
fi
echo "test-install: all checks passed"
