#!/usr/bin/env bash
# One check of the native package installed as a customer installs it, and
# of programs built against the installed files alone (or against the source
# tree as a subproject). The checks project (packaging/checks/CMakeLists.txt)
# runs each as a test.
#
#   install_check.sh WORK CHECK [ARGS]
#     install              the release preset (build/release) built and
#                          installed into the empty prefix WORK/prefix
#     listing              the installed tree is
#                          packaging/tests/install-listing.txt exactly
#     dravo-version        the installed dravo --version names the
#                          installed library
#     config-version       BrelDravoConfigVersion.cmake accepts 1.x up to
#                          this version only
#     find-package         packaging/tests/consumer, a CMake project with
#                          find_package(BrelDravo 1.0 REQUIRED), built and
#                          run on the simulated board, its checked SPI
#                          read on a register reading 1 and on a failing
#                          exchange
#     pkg-config-cpp       the same consumer's source built with pkg-config:
#                          the checked read's last-error functions come
#                          through the .pc file's libraries
#     pkg-config STD       hosts/c/host.c built with `pkg-config --cflags
#                          --libs breldravo` as STD (c89, c11), run on the
#                          simulated board and without one
#     subproject ROUTE     the same consumer on the source tree, added by
#                          add_subdirectory or FetchContent from this
#                          folder: the same targets, and the parent's build
#                          type (none given) left as it is
# BRELDRAVO_VERSION is the project's version. Exit 0 when the check passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
work=$1
check=$2
shift 2
version=${BRELDRAVO_VERSION:?the project version}
prefix=$work/prefix

status=0
fail() {
  echo "FAILED $*"
  status=1
}
pass() { echo "ok $*"; }

case $check in
  install)
    cmake --preset release >/dev/null
    cmake --build --preset release >/dev/null
    rm -rf "$work"
    mkdir -p "$work"
    cmake --install build/release --prefix "$prefix" >/dev/null
    pass "installed into $prefix"
    ;;

  listing)
    expected=$(grep -v '^#' packaging/tests/install-listing.txt | sort)
    found=$(find "$prefix" -mindepth 1 ! -type d \( -type l -printf '%P -> %l\n' -o -printf '%P\n' \) | sort)
    if [ "$found" = "$expected" ]; then
      pass "installed tree"
    else
      fail "installed tree (< expected, > found)"
      diff <(echo "$expected") <(echo "$found") || true
    fi
    ;;

  dravo-version)
    out=$("$prefix/bin/dravo" --version)
    if [ "$out" = "dravo $version
BrelDravo $version
loaded from $prefix/lib/libBrelDravo.so.$version" ]; then
      pass "installed dravo --version"
    else
      fail "installed dravo --version printed:"
      echo "$out"
    fi
    ;;

  config-version)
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
    ;;

  find-package)
    tree=$work/consumer
    rm -rf "$tree"
    if cmake -S packaging/tests/consumer -B "$tree" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >"$tree.log" 2>&1 &&
      cmake --build "$tree" >>"$tree.log" 2>&1 &&
      "$tree/consumer" >>"$tree.log" 2>&1 &&
      BRELDRAVO_SIM_FAIL_EXCHANGE=9 "$tree/consumer" --second-spi-read-fails >>"$tree.log" 2>&1; then
      pass "find_package consumer on the simulated board, checked SPI reads"
    else
      fail "find_package consumer:"
      cat "$tree.log"
    fi
    ;;

  pkg-config-cpp)
    export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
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
    ;;

  pkg-config)
    # The installed library is found through LD_LIBRARY_PATH, as for any
    # library outside the system's folders.
    std=$1
    export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
    # shellcheck disable=SC2046
    if ! gcc -std=$std -pedantic -Wall -Wextra -Werror hosts/c/host.c \
      $(pkg-config --cflags --libs breldravo) -o "$work/host-$std" 2>"$work/host-$std.log"; then
      fail "pkg-config C host, $std, does not build:"
      cat "$work/host-$std.log"
      exit 1
    fi
    for board in present absent; do
      if [ $board = present ]; then
        run=(env LD_LIBRARY_PATH="$prefix/lib" "$work/host-$std" --board)
      else
        run=(env LD_LIBRARY_PATH="$prefix/lib" BRELDRAVO_SIM_BOARD=absent "$work/host-$std")
      fi
      if "${run[@]}" >"$work/run-$std-$board.log" 2>&1; then
        pass "pkg-config C host, $std, board $board"
      else
        fail "pkg-config C host, $std, board $board:"
        cat "$work/run-$std-$board.log"
      fi
    done
    ;;

  subproject)
    route=$1
    tree=$work/subproject-$route
    rm -rf "$tree"
    mkdir -p "$work"
    fetch=OFF
    [ "$route" = add_subdirectory ] || fetch=ON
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
    ;;

  *)
    echo "install_check.sh: unknown check '$check'" >&2
    exit 2
    ;;
esac
exit $status
