#!/usr/bin/env bash
# One check of the release archives in dist/ as a user gets them, each
# unpacked into an empty folder (by the check "unpack") and run under Wine.
# The checks project (packaging/checks/CMakeLists.txt) runs each as a test.
#
#   archive_check.sh WORK CHECK [ARGS]
#     unpack                      the four archives unpacked into WORK/ARCH,
#                                 WORK/ARCH-symbols; read_version_resource.exe
#     checksums                   dist/SHA256SUMS lists the four archives and
#                                 their checksums hold
#     listing ARCH                packaging/windows/archive-listing.txt
#                                 exactly: no extra, missing or misplaced file
#     files ARCH                  the files of dist/ARCH, byte for byte
#     symbols ARCH                the symbols archive's listing
#                                 (symbols-listing.txt); every .dll and .exe
#                                 stripped and naming its .debug file there,
#                                 in the same folder, with its CRC
#     paths ARCH                  no file of either archive holds the path
#                                 of the source folder (the build trees lie
#                                 below it)
#     version-resources ARCH      every .dll and .exe carries the version
#                                 resource of version-resources.txt
#     readme ARCH CONFIG          README.txt names its folder's build, and
#                                 its mingw-w64 lines, run as they stand on
#                                 examples/host.cpp and host.c, give hosts
#                                 that start beside the (simulated) DLL alone
#     dravo-version ARCH CONFIG   dravo.exe --version names both versions and
#                                 the DLL's build (in simulated/ too, which
#                                 says so)
#     dravo-open ARCH CONFIG      without a board `dravo open` exits 1 with
#                                 the library's line; beside the simulated
#                                 DLL its board opens
#     i2ctools ARCH CONFIG        the README's i2c-tools lines typed by
#                                 the commands' names (i2cget, i2cdetect,
#                                 ...) run as they stand with the launchers
#                                 of simulated/ (i2cget.exe, ...) on the
#                                 README's board: the output it shows, and
#                                 exit 0 where no failure is printed
#     loader ARCH missing|other   dravo.exe without its DLL, or beside the
#                                 other architecture's, fails with the system
#                                 loader's error before any of its code runs
#     examples ARCH BUILD_TYPE CONFIG SIMULATED
#                                 examples/ cross-built with mingw-w64 through
#                                 the archive's CMake package (BUILD_TYPE,
#                                 BRELDRAVO_BOARD_CLASS=CONFIG,
#                                 BRELDRAVO_SIMULATED=ON|OFF) and run: the
#                                 chosen DLL beside each host, and its output
#     package ARCH                the archive's CMake package refuses a
#                                 consumer of the other architecture and a
#                                 BRELDRAVO_BOARD_CLASS that names no build
# BRELDRAVO_VERSION is the project's version. Exit 0 when the check passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
work=$1
check=$2
shift 2
version=${BRELDRAVO_VERSION:?the project version}

status=0
fail() {
  echo "FAILED $*"
  status=1
}
pass() { echo "ok $*"; }

. "$root/scripts/wine-env.sh"
trap 'stop_wine_started_here' EXIT
# Wine's console output ends lines with CR LF.
wine_run() { wine "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }

class_of() {
  case $1 in
    debug) echo "{00873FE0-61A9-11D2-AB5F-01C150B2738C}" ;;
    release) echo "{00873FE0-61A9-11D2-AB5F-01C250B27370}" ;;
  esac
}

case $check in
  unpack)
    rm -rf "$work"
    mkdir -p "$work"
    for arch in win32 win64; do
      unzip -q "dist/BrelDravo-$version-$arch.zip" -d "$work/$arch"
      unzip -q "dist/BrelDravo-$version-$arch-symbols.zip" -d "$work/$arch-symbols"
    done
    i686-w64-mingw32-gcc-posix -std=c99 -Wall -Wextra -Werror -static \
      packaging/tests/read_version_resource.c -lversion -o "$work/read_version_resource.exe"
    pass "archives unpacked into $work"
    ;;

  checksums)
    sums=$(cd dist && cut -d' ' -f3 SHA256SUMS | sort | tr '\n' ' ')
    if [ "$sums" = "BrelDravo-$version-win32-symbols.zip BrelDravo-$version-win32.zip BrelDravo-$version-win64-symbols.zip BrelDravo-$version-win64.zip " ] &&
      (cd dist && sha256sum --quiet -c SHA256SUMS); then
      pass "SHA256SUMS"
    else
      fail "SHA256SUMS: lists '$sums' or a checksum does not hold"
    fi
    ;;

  listing)
    arch=$1
    top=BrelDravo-$version-$arch
    expected=$(grep -v '^#' packaging/windows/archive-listing.txt | sed "s|^|$top/|" | sort)
    found=$(cd "$work/$arch" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
    empty=$(cd "$work/$arch" && find . -mindepth 1 -type d -empty)
    if [ "$found" = "$expected" ] && [ -z "$empty" ]; then
      pass "$top.zip: listing"
    else
      fail "$top.zip: listing (< expected, > found)"
      diff <(echo "$expected") <(echo "$found") || true
      [ -z "$empty" ] || echo "empty folders: $empty"
    fi
    ;;

  files)
    arch=$1
    top=BrelDravo-$version-$arch
    if diff -r "dist/$arch" "$work/$arch/$top" >/dev/null; then
      pass "$top.zip: the files of dist/$arch"
    else
      fail "$top.zip: differs from dist/$arch"
      diff -rq "dist/$arch" "$work/$arch/$top" || true
    fi
    ;;

  symbols)
    # Unpacked over the other archive, each debug file lies beside its file.
    arch=$1
    top=BrelDravo-$version-$arch
    expected=$(grep -v '^#' packaging/windows/symbols-listing.txt | sed "s|^|$top/|" | sort)
    found=$(cd "$work/$arch-symbols" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
    if [ "$found" = "$expected" ]; then
      pass "$top-symbols.zip: listing"
    else
      fail "$top-symbols.zip: listing (< expected, > found)"
      diff <(echo "$expected") <(echo "$found") || true
    fi
    links=$(cd "$work/$arch/$top" && find . \( -name '*.dll' -o -name '*.exe' \) | sort | while read -r file; do
      python3 "$root/packaging/tests/debug_link.py" "$file" "$work/$arch-symbols/$top/$file.debug" || true
    done)
    if [ -z "$links" ]; then
      pass "$top.zip: every DLL and exe stripped, linked to its debug file"
    else
      fail "$top.zip: debug links:"
      echo "$links"
    fi
    ;;

  paths)
    arch=$1
    top=BrelDravo-$version-$arch
    found=$(grep -rlF -- "$root" "$work/$arch" "$work/$arch-symbols" || true)
    if [ -z "$found" ]; then
      pass "$top.zip and its symbols: no file names the build machine's folder $root"
    else
      fail "$top.zip and its symbols: files naming $root:"
      echo "$found"
    fi
    ;;

  version-resources)
    arch=$1
    top=BrelDravo-$version-$arch
    expected=$(grep -v '^#' packaging/windows/version-resources.txt | sed "s/@VERSION@/$version/g")
    resources=$(cd "$work/$arch/$top" && find . \( -name '*.dll' -o -name '*.exe' \) | sed 's|^\./||' | sort |
      while read -r file; do
        echo "$file"
        wine_run "$work/read_version_resource.exe" "$file" | sed 's/^/  /'
      done)
    if [ "$resources" = "$expected" ]; then
      pass "$top.zip: version resources"
    else
      fail "$top.zip: version resources (< expected, > found)"
      diff <(echo "$expected") <(echo "$resources") || true
    fi
    ;;

  readme)
    arch=$1 config=$2
    folder=$work/$arch/BrelDravo-$version-$arch/$config
    case $arch in win32) processes="32-bit (x86)" ;; win64) processes="64-bit (x64)" ;; esac
    title="BrelDravo $version for Windows: $processes host programs, $config build"
    if [ "$(head -n1 "$folder/README.txt" | tr -d '\r')" = "$title" ] &&
      grep -q "^  lib /def:BrelDravo.def /machine:${processes:8:3} " "$folder/README.txt"; then
      pass "$arch/$config: README.txt names its folder's build"
    else
      fail "$arch/$config: README.txt, first line '$(head -n1 "$folder/README.txt")'"
    fi
    lines=$(tr -d '\r' <"$folder/README.txt" | grep -E '^  [a-z0-9_-]+-w64-mingw32-g(cc|\+\+) ' || true)
    if [ "$(echo "$lines" | wc -l)" -ne 2 ]; then
      fail "$arch/$config: README.txt has no C++ and C line for mingw-w64: '$lines'"
    fi
    built=$work/readme-$arch-$config
    rm -rf "$built"
    cp -r "$folder/simulated" "$built"
    cp "$work/$arch/BrelDravo-$version-$arch/examples/host.cpp" "$work/$arch/BrelDravo-$version-$arch/examples/host.c" "$built/"
    while read -r line; do
      rm -f "$built/host.exe"
      if ! (cd "$built" && eval "$line") >"$built.log" 2>&1; then
        fail "$arch/$config: README.txt's '$line' does not build:"
        cat "$built.log"
        continue
      fi
      out=$(cd "$built" && wine_run host.exe) && code=0 || code=$?
      if [ $code -eq 0 ] && [[ $out == *"byte registers 0x10, 0x11: "* ]]; then
        pass "$arch/$config: README.txt's '$line' gives a host that starts beside BrelDravo.dll"
      else
        fail "$arch/$config: README.txt's '$line': host.exe exit $code, printed:"
        echo "$out"
      fi
    done <<<"$lines"
    ;;

  dravo-version)
    arch=$1 config=$2
    folder=$work/$arch/BrelDravo-$version-$arch/$config
    class=$(class_of "$config")
    out=$(cd "$folder" && wine_run dravo.exe --version) && code=0 || code=$?
    want="dravo $version
BrelDravo $version: BrelDravo library, $config build (board interface class $class)
loaded from Z:${folder//\//\\}\\BrelDravo.dll"
    if [ $code -eq 0 ] && [ "$out" = "$want" ]; then
      pass "$arch/$config: dravo.exe --version"
    else
      fail "$arch/$config: dravo.exe --version exit $code, printed:"
      echo "$out"
    fi
    # The simulated DLL says what it is.
    out=$(cd "$folder/simulated" && wine_run dravo.exe --version) && code=0 || code=$?
    want="dravo $version
BrelDravo $version: BrelDravo library on a simulated board, $config build (board interface class $class)
loaded from Z:${folder//\//\\}\\simulated\\BrelDravo.dll"
    if [ $code -eq 0 ] && [ "$out" = "$want" ]; then
      pass "$arch/$config: simulated dravo.exe --version"
    else
      fail "$arch/$config: simulated dravo.exe --version exit $code, printed:"
      echo "$out"
    fi
    ;;

  dravo-open)
    arch=$1 config=$2
    folder=$work/$arch/BrelDravo-$version-$arch/$config
    class=$(class_of "$config")
    out=$(cd "$folder" && wine_run dravo.exe open) && code=0 || code=$?
    if [ $code -eq 1 ] && [[ $out == "Failed to open () = 0"$'\n'"dravo open: no board opened"* ]]; then
      pass "$arch/$config: dravo.exe open without a board"
    else
      fail "$arch/$config: dravo.exe open without a board exit $code, printed:"
      echo "$out"
    fi
    path=$(echo "\\\\?\\usb#vid_0b1a&pid_d7a0#breldravo-simulator&1#$class" | tr 'A-F' 'a-f')
    out=$(cd "$folder/simulated" && wine_run dravo.exe open) && code=0 || code=$?
    if [ $code -eq 0 ] && [ "$out" = "Attempting to open $path
DeviceName = ($path)
opened $path" ]; then
      pass "$arch/$config: simulated dravo.exe open"
    else
      fail "$arch/$config: simulated dravo.exe open exit $code, printed:"
      echo "$out"
    fi
    ;;

  i2ctools)
    arch=$1 config=$2
    folder=$work/$arch/BrelDravo-$version-$arch/$config/simulated
    run=$work/i2ctools-$arch-$config
    rm -rf "$run"
    mkdir -p "$run/lines"
    cp tools/dravo/example-image.txt "$run/"
    # Each name runs its launcher, as a link to dravo would natively.
    names=$(cd "$folder" && ls i2c*.exe | sed 's/\.exe$//')
    shell="exec 2>&1"
    for name in $names; do
      shell+=$'\n'"$name() { wine '$folder/$name.exe' \"\$@\"; }"
    done
    # The README's console lines that start with a name, and the lines
    # shown below each (LINE.command, LINE.shown); a line that leaves a
    # job in the background belongs to its block's session.
    awk -v names=" $(echo $names) " -v out="$run/lines" '
      /^```/ { console = !console && $0 == "```console"; line = ""; next }
      !console { next }
      /^\$ / { line = ""
        if (index(names, " " $2 " ") && $NF != "&") {
          line = NR; print substr($0, 3) > (out "/" line ".command"); printf "" > (out "/" line ".shown") }
        next }
      line { sub(/[ \t]+$/, ""); print > (out "/" line ".shown") }
    ' tools/dravo/README.md
    for command in "$run"/lines/*.command; do
      line=${command%.command}
      typed=$(cat "$command")
      out=$(cd "$run" && BRELDRAVO_SIM_IMAGE=example-image.txt bash -c "$shell"$'\n'"$typed" |
        tr -d '\r' | sed 's/[ \t]*$//') && code=0 || code=$?
      shown=$(cat "$line.shown")
      if [ "$out" = "$shown" ] && { [ $code -eq 0 ] || [[ $out == *"dravo i2c"*": "* ]]; }; then
        pass "$arch/$config: README line ${line##*/}: $typed"
      else
        fail "$arch/$config: README line ${line##*/}: $typed: exit $code (< shown, > printed)"
        diff <(echo "$shown") <(echo "$out") || true
      fi
    done
    [ -n "$(ls "$run"/lines)" ] || fail "$arch/$config: no README line typed by the names $names"
    ;;

  loader)
    # The loader refuses the exe (STATUS_DLL_NOT_FOUND; for the wrong
    # architecture the DLL's own STATUS_INVALID_IMAGE_FORMAT) and nothing of
    # dravo runs.
    arch=$1 case_=$2
    case $arch in win32) other=win64 ;; win64) other=win32 ;; esac
    alone=$work/alone-$arch-$case_
    rm -rf "$alone"
    mkdir "$alone"
    cp "$work/$arch/BrelDravo-$version-$arch/release/dravo.exe" "$alone/"
    want="c0000135"
    if [ "$case_" = other ]; then
      cp "$work/$other/BrelDravo-$version-$other/release/BrelDravo.dll" "$alone/"
      want="c000007b"
    fi
    out=$(cd "$alone" && WINEDEBUG=err+module wine_run dravo.exe --version) && code=0 || code=$?
    # 53: the low byte of the status 0xc0000135 the process ends with.
    if [ $code -eq 53 ] && [[ $out == *"BrelDravo.dll"*"$want"* ]] && [[ $out != *dravo\ $version* ]]; then
      pass "$arch: dravo.exe with the DLL ${case_/other/from $other} refused by the loader"
    else
      fail "$arch: dravo.exe with the DLL $case_: exit $code, printed:"
      echo "$out"
    fi
    ;;

  examples)
    arch=$1 build_type=$2 config=$3 simulated=$4
    case $arch in win32) toolchain=mingw-i686 ;; win64) toolchain=mingw-x86_64 ;; esac
    examples=$work/$arch/BrelDravo-$version-$arch/examples
    class=$(class_of "$config" | tr 'A-F' 'a-f')
    name="$arch: examples/ built $build_type for the $config DLL, simulated $simulated"
    tree=$work/examples-$arch-$build_type-$config-$simulated
    rm -rf "$tree"
    args=(-DCMAKE_BUILD_TYPE="$build_type" -DBRELDRAVO_SIMULATED="$simulated")
    [ "$config" = release ] || args+=(-DBRELDRAVO_BOARD_CLASS="$config")
    if ! { cmake -S "$examples" -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain.cmake" \
      "${args[@]}" && cmake --build "$tree"; } >"$tree.log" 2>&1; then
      fail "$name: does not build"
      cat "$tree.log"
      exit 1
    fi
    path=$(echo "\\\\?\\usb#vid_0b1a&pid_d7a0#breldravo-simulator&1#$class")
    if [ "$simulated" = ON ]; then
      opened="Attempting to open $path
DeviceName = ($path)"
      want_cpp="$opened
word registers 0x00, 0x01: 0x0000 0x0000
byte registers 0x10, 0x11: 0x12 0x34"
      want_c="$opened
byte registers 0x10, 0x11: 0x56 0x78"
      want_status=0
    else
      want_cpp=$'Failed to open () = 0\nno board opened'
      want_c=$want_cpp
      want_status=1
    fi
    folder=$(dirname "$examples")/$config
    [ "$simulated" = OFF ] || folder=$folder/simulated
    for host in cpp_host c_host; do
      out=$(cd "$tree" && wine_run "$host.exe") && code=0 || code=$?
      want=$want_cpp
      [ $host = cpp_host ] || want=$want_c
      if [ $code -eq $want_status ] && [ "$out" = "$want" ] && cmp -s "$tree/BrelDravo.dll" "$folder/BrelDravo.dll"; then
        pass "$name: $host.exe"
      else
        fail "$name: $host.exe exit $code, printed:"
        echo "$out"
      fi
    done
    ;;

  package)
    arch=$1
    case $arch in
      win32) own=mingw-i686 other=mingw-x86_64 bits=32bit ;;
      win64) own=mingw-x86_64 other=mingw-i686 bits=64bit ;;
    esac
    examples=$work/$arch/BrelDravo-$version-$arch/examples
    for setup in other-arch bad-class; do
      tree=$work/package-$arch-$setup
      rm -rf "$tree"
      if [ $setup = other-arch ]; then
        args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/$other.cmake")
        want="($bits)"
      else
        args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/$own.cmake" -DBRELDRAVO_BOARD_CLASS=Debug)
        want="BRELDRAVO_BOARD_CLASS is 'Debug': release or debug"
      fi
      out=$(cmake -S "$examples" -B "$tree" -G Ninja "${args[@]}" 2>&1) && code=0 || code=$?
      if [ $code -ne 0 ] && [[ $out == *"$want"* ]]; then
        pass "$arch: the package refuses a consumer with $setup"
      else
        fail "$arch: the package with $setup: cmake exit $code, printed:"
        echo "$out"
      fi
    done
    ;;

  *)
    echo "archive_check.sh: unknown check '$check'" >&2
    exit 2
    ;;
esac
exit $status
