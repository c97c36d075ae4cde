#!/usr/bin/env bash
# Tests the release archives in dist/ (scripts/build-dist.sh makes them) as
# a user gets them, each unpacked into an empty folder under Wine:
#  - dist/SHA256SUMS lists the four archives and their checksums hold;
#  - the listing is packaging/windows/archive-listing.txt exactly: no extra,
#    missing or misplaced file; the symbols archive's is
#    packaging/windows/symbols-listing.txt;
#  - its files are those of dist/ARCH, byte for byte;
#  - every .dll and .exe is stripped and names its debug file of the
#    symbols archive, in the same folder, with that file's CRC;
#  - every .dll and .exe carries the version resource of
#    packaging/windows/version-resources.txt;
#  - dravo.exe runs from each folder beside its DLL: --version names both
#    versions and the DLL's build; without a board `dravo open` exits 1 with
#    the library's line; beside the simulated DLL --version says so and the
#    simulator's board opens;
#  - dravo.exe without its DLL, or beside the other architecture's, fails
#    with the system loader's error before any of its code runs;
#  - examples/ cross-built with mingw-w64 from the unpacked archive through
#    its CMake package, run under Wine: a Debug build of them gets the
#    release DLL, BRELDRAVO_BOARD_CLASS=debug the debug one, and
#    BRELDRAVO_SIMULATED=ON that build's simulated DLL.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. "$root/scripts/checks.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/breldravo-archives.XXXXXX")
trap 'rm -rf "$work"' EXIT

. "$root/scripts/wine-env.sh"
trap 'stop_wine_started_here; rm -rf "$work"' EXIT
# Wine's console output ends lines with CR LF.
wine_run() { wine "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# The checksums.
sums=$(cd dist && cut -d' ' -f3 SHA256SUMS | sort | tr '\n' ' ')
if [ "$sums" = "BrelDravo-$version-win32-symbols.zip BrelDravo-$version-win32.zip BrelDravo-$version-win64-symbols.zip BrelDravo-$version-win64.zip " ] &&
  (cd dist && sha256sum --quiet -c SHA256SUMS); then
  pass "SHA256SUMS"
else
  fail "SHA256SUMS: lists '$sums' or a checksum does not hold"
fi

i686-w64-mingw32-gcc-posix -std=c99 -Wall -Wextra -Werror -static \
  packaging/tests/read_version_resource.c -lversion -o "$work/read_version_resource.exe"

expected_resources=$(grep -v '^#' packaging/windows/version-resources.txt | sed "s/@VERSION@/$version/g")
for arch in win32 win64; do
  top=BrelDravo-$version-$arch
  unpacked=$work/$arch
  mkdir "$unpacked"
  unzip -q "dist/$top.zip" -d "$unpacked"

  expected=$(grep -v '^#' packaging/windows/archive-listing.txt | sed "s|^|$top/|" | sort)
  found=$(cd "$unpacked" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
  empty=$(cd "$unpacked" && find . -mindepth 1 -type d -empty)
  if [ "$found" = "$expected" ] && [ -z "$empty" ]; then
    pass "$top.zip: listing"
  else
    fail "$top.zip: listing (< expected, > found)"
    diff <(echo "$expected") <(echo "$found") || true
    [ -z "$empty" ] || echo "empty folders: $empty"
  fi

  # The symbols archive, unpacked over the other: each debug file beside its
  # file.
  expected=$(grep -v '^#' packaging/windows/symbols-listing.txt | sed "s|^|$top/|" | sort)
  found=$(unzip -Z1 "dist/$top-symbols.zip" | grep -v '/$' | sort)
  if [ "$found" = "$expected" ]; then
    pass "$top-symbols.zip: listing"
  else
    fail "$top-symbols.zip: listing (< expected, > found)"
    diff <(echo "$expected") <(echo "$found") || true
  fi
  symbols=$work/$arch-symbols
  unzip -q "dist/$top-symbols.zip" -d "$symbols"
  links=$(cd "$unpacked/$top" && find . \( -name '*.dll' -o -name '*.exe' \) | sort | while read -r file; do
    python3 "$root/packaging/tests/debug_link.py" "$file" "$symbols/$top/$file.debug" || true
  done)
  if [ -z "$links" ]; then
    pass "$top.zip: every DLL and exe stripped, linked to its debug file"
  else
    fail "$top.zip: debug links:"
    echo "$links"
  fi

  # The files of the archive are the files of dist/ARCH.
  if diff -r "dist/$arch" "$unpacked/$top" >/dev/null; then
    pass "$top.zip: the files of dist/$arch"
  else
    fail "$top.zip: differs from dist/$arch"
    diff -rq "dist/$arch" "$unpacked/$top" || true
  fi

  resources=$(cd "$unpacked/$top" && find . \( -name '*.dll' -o -name '*.exe' \) | sed 's|^\./||' | sort |
    while read -r file; do
      echo "$file"
      wine_run "$work/read_version_resource.exe" "$file" | sed 's/^/  /'
    done)
  if [ "$resources" = "$expected_resources" ]; then
    pass "$top.zip: version resources"
  else
    fail "$top.zip: version resources (< expected, > found)"
    diff <(echo "$expected_resources") <(echo "$resources") || true
  fi

  for config in debug release; do
    folder=$unpacked/$top/$config
    case $config in
      debug) class="{00873FE0-61A9-11D2-AB5F-01C150B2738C}" ;;
      release) class="{00873FE0-61A9-11D2-AB5F-01C250B27370}" ;;
    esac
    case $arch in win32) processes="32-bit (x86)" ;; win64) processes="64-bit (x64)" ;; esac
    title="BrelDravo $version for Windows: $processes host programs, $config build"
    if [ "$(head -n1 "$folder/README.txt" | tr -d '\r')" = "$title" ] &&
      grep -q "^  lib /def:BrelDravo.def /machine:${processes:8:3} " "$folder/README.txt"; then
      pass "$arch/$config: README.txt names its folder's build"
    else
      fail "$arch/$config: README.txt, first line '$(head -n1 "$folder/README.txt")'"
    fi

    out=$(cd "$folder" && wine_run dravo.exe --version) && status=0 || status=$?
    want="dravo $version
BrelDravo $version: BrelDravo library, $config build (board interface class $class)
loaded from Z:${folder//\//\\}\\BrelDravo.dll"
    if [ $status -eq 0 ] && [ "$out" = "$want" ]; then
      pass "$arch/$config: dravo.exe --version"
    else
      fail "$arch/$config: dravo.exe --version exit $status, printed:"
      echo "$out"
    fi

    out=$(cd "$folder" && wine_run dravo.exe open) && status=0 || status=$?
    if [ $status -eq 1 ] && [[ $out == "Failed to open () = 0"$'\n'"dravo open: no board opened"* ]]; then
      pass "$arch/$config: dravo.exe open without a board"
    else
      fail "$arch/$config: dravo.exe open without a board exit $status, printed:"
      echo "$out"
    fi

    # The simulated DLL says what it is, and its board opens.
    out=$(cd "$folder/simulated" && wine_run dravo.exe --version) && status=0 || status=$?
    want="dravo $version
BrelDravo $version: BrelDravo library on a simulated board, $config build (board interface class $class)
loaded from Z:${folder//\//\\}\\simulated\\BrelDravo.dll"
    if [ $status -eq 0 ] && [ "$out" = "$want" ]; then
      pass "$arch/$config: simulated dravo.exe --version"
    else
      fail "$arch/$config: simulated dravo.exe --version exit $status, printed:"
      echo "$out"
    fi
    path=$(echo "\\\\?\\usb#vid_0b1a&pid_d7a0#breldravo-simulator&1#$class" | tr 'A-F' 'a-f')
    out=$(cd "$folder/simulated" && wine_run dravo.exe open) && status=0 || status=$?
    if [ $status -eq 0 ] && [ "$out" = "Attempting to open $path
DeviceName = ($path)
opened $path" ]; then
      pass "$arch/$config: simulated dravo.exe open"
    else
      fail "$arch/$config: simulated dravo.exe open exit $status, printed:"
      echo "$out"
    fi
  done
done

# Bad input: the loader refuses the exe (STATUS_DLL_NOT_FOUND; for the wrong
# architecture the DLL's own STATUS_INVALID_IMAGE_FORMAT) and nothing of
# dravo runs.
for arch in win32 win64; do
  case $arch in win32) other=win64 ;; win64) other=win32 ;; esac
  alone=$work/alone-$arch
  mkdir "$alone"
  cp "$work/$arch/BrelDravo-$version-$arch/release/dravo.exe" "$alone/"
  for case_ in missing "$other"; do
    rm -f "$alone/BrelDravo.dll"
    [ "$case_" = missing ] || cp "$work/$other/BrelDravo-$version-$other/release/BrelDravo.dll" "$alone/"
    out=$(cd "$alone" && WINEDEBUG=err+module wine_run dravo.exe --version) && status=0 || status=$?
    case $case_ in
      missing) want="c0000135" ;;
      *) want="c000007b" ;;
    esac
    # 53: the low byte of the status 0xc0000135 the process ends with.
    if [ $status -eq 53 ] && [[ $out == *"BrelDravo.dll"*"$want"* ]] && [[ $out != *dravo\ $version* ]]; then
      pass "$arch: dravo.exe with the DLL ${case_/#win/from win} refused by the loader"
    else
      fail "$arch: dravo.exe with the DLL $case_: exit $status, printed:"
      echo "$out"
    fi
  done
done

# The sample hosts through the package: BUILD_TYPE CLASS SIMULATED, each
# host's output beside the DLL the package chose.
for arch in win32 win64; do
  case $arch in win32) toolchain=mingw-i686 ;; win64) toolchain=mingw-x86_64 ;; esac
  examples=$work/$arch/BrelDravo-$version-$arch/examples
  for setup in "Debug release ON" "Release debug ON" "Debug release OFF"; do
    read -r build_type config simulated <<<"$setup"
    case $config in
      debug) class="{00873fe0-61a9-11d2-ab5f-01c150b2738c}" ;;
      release) class="{00873fe0-61a9-11d2-ab5f-01c250b27370}" ;;
    esac
    name="$arch: examples/ built $build_type for the $config DLL, simulated $simulated"
    tree=$work/examples-$arch-$build_type-$config-$simulated
    args=(-DCMAKE_BUILD_TYPE="$build_type" -DBRELDRAVO_SIMULATED="$simulated")
    [ "$config" = release ] || args+=(-DBRELDRAVO_BOARD_CLASS="$config")
    if ! { cmake -S "$examples" -B "$tree" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain.cmake" \
      "${args[@]}" && cmake --build "$tree"; } >"$tree.log" 2>&1; then
      fail "$name: does not build"
      cat "$tree.log"
      continue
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
      out=$(cd "$tree" && wine_run "$host.exe") && status=0 || status=$?
      want=$want_cpp
      [ $host = cpp_host ] || want=$want_c
      if [ $status -eq $want_status ] && [ "$out" = "$want" ] && cmp -s "$tree/BrelDravo.dll" "$folder/BrelDravo.dll"; then
        pass "$name: $host.exe"
      else
        fail "$name: $host.exe exit $status, printed:"
        echo "$out"
      fi
    done
  done
done

if [ $failures -ne 0 ]; then
  echo "test-archives: $failures checks FAILED"
  exit 1
fi
echo "test-archives: all checks passed"
