#!/usr/bin/env bash
# Builds the host programs against the shipped files of one DLL folder
# (BrelDravo.h, BrelDravo.lib, libBrelDravo.dll.a) and runs them under Wine
# beside that folder's BrelDravo.dll:
#  - hosts/msabi, built for Microsoft's ABI: clang-cl, lld-link and the
#    folder's BrelDravo.lib;
#  - hosts/msabi/convention_host.cpp, built the same way with another default
#    calling convention: /Gz, /Gr and /Gv for x86, /Gv for x64;
#  - hosts/c, C89 with mingw-w64, linked through libBrelDravo.dll.a;
#  - hosts/derived, a class derived from CBrelDravo, with mingw-w64's g++ at
#    -O0 and at -O2, linked through libBrelDravo.dll.a.
#
#   run_hosts.sh [--attach ATTACH_DLL | --board] FOLDER
#     --attach  put the simulated board behind the DLL with this
#               BrelDravoSimAttach.dll (the Windows build trees make it)
#     --board   the folder's DLL brings a board of its own
#     neither   Wine's own services: no board
#
# Each host prints one line per check; then each, without the DLL, must be
# refused by the system loader. Exit 0 when every check passed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

mode=none
attach_dll=
case ${1:-} in
  --attach) mode=attach; attach_dll=$(realpath "$2"); shift 2 ;;
  --board) mode=board; shift ;;
esac
[ $# -eq 1 ] || { echo "usage: run_hosts.sh [--attach ATTACH_DLL | --board] FOLDER" >&2; exit 2; }
folder=$(realpath "$1")

case $(x86_64-w64-mingw32-objdump -f "$folder/BrelDravo.dll" | sed -n 's/.*file format //p') in
  pei-i386) machine=i386 msvc=i686-pc-windows-msvc mingw=i686-w64-mingw32 ;;
  pei-x86-64) machine=i386:x86-64 msvc=x86_64-pc-windows-msvc mingw=x86_64-w64-mingw32 ;;
  *) echo "run_hosts: $folder/BrelDravo.dll is no Windows DLL of x86 or x64" >&2; exit 2 ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/breldravo-hosts.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

# The Microsoft-ABI host: no Microsoft headers or C runtime; the system
# calls it makes come from a kernel32 import library made from a .def
# (decorated for 32-bit __stdcall, plain on x64).
msabi=$root/hosts/msabi
clang-14 --driver-mode=cl --target=$msvc /nologo /O2 /GS- /GR- /EHs-c- /Zl /W4 /WX \
  /I"$folder" /Fo"$work/" /c -- "$msabi/host.cpp" "$msabi/stale_result_call.cpp"
if [ "$machine" = i386 ]; then
  cp "$msabi/kernel32.def" "$work/kernel32.def"
else
  sed 's/@[0-9]*//g' "$msabi/kernel32.def" >"$work/kernel32.def"
fi
llvm-dlltool-14 -m "$machine" -k -d "$work/kernel32.def" -l "$work/kernel32.lib"
lld-link-14 /nologo /subsystem:console /entry:hostMain /nodefaultlib /out:"$work/run/msabi_host.exe" \
  "$work/host.obj" "$work/stale_result_call.obj" "$folder/BrelDravo.lib" "$work/kernel32.lib"
hosts=(msabi_host)
if [ "$machine" = i386 ]; then conventions=(Gz Gr Gv); else conventions=(Gv); fi
for convention in "${conventions[@]}"; do
  clang-14 --driver-mode=cl --target=$msvc /nologo /O2 /GS- /GR- /EHs-c- /Zl /W4 /WX /$convention \
    "/DBRELDRAVO_HOST_CONVENTION=\"/$convention\"" /I"$folder" /Fo"$work/convention_$convention.obj" \
    /c -- "$msabi/convention_host.cpp"
  lld-link-14 /nologo /subsystem:console /entry:hostMain /nodefaultlib \
    /out:"$work/run/convention_host_$convention.exe" "$work/convention_$convention.obj" \
    "$folder/BrelDravo.lib" "$work/kernel32.lib"
  hosts+=(convention_host_$convention)
done

# The C host, as a mingw-w64 user builds it: C89, and C11 compiled too.
$mingw-gcc-posix -std=c89 -pedantic -Wall -Wextra -Werror -static -I"$folder" \
  "$root/hosts/c/host.c" "$folder/libBrelDravo.dll.a" -o "$work/run/c_host.exe"
$mingw-gcc-posix -std=c11 -pedantic -Wall -Wextra -Werror -I"$folder" -c \
  "$root/hosts/c/host.c" -o "$work/c_host_c11.o"

# A class derived from CBrelDravo, at -O0 and -O2: its constructor imports
# the base-object constructor.
hosts+=(c_host)
for level in O0 O2; do
  $mingw-g++-posix -std=c++17 -$level -Wall -Wextra -Werror -static -I"$folder" \
    "$root/hosts/derived/host.cpp" "$folder/libBrelDravo.dll.a" -o "$work/run/derived_host_$level.exe"
  hosts+=("derived_host_$level")
done

cp "$folder/BrelDravo.dll" "$work/run/"
args=()
case $mode in
  attach) cp "$attach_dll" "$work/run/"; args=(--attach) ;;
  board) args=(--board) ;;
esac

. "$root/scripts/wine-env.sh"
trap 'stop_wine_started_here; rm -rf "$work"' EXIT

status=0
for host in "${hosts[@]}"; do
  echo "== $host.exe ${args[*]} beside $folder/BrelDravo.dll"
  (cd "$work/run" && wine "$host.exe" "${args[@]}") || {
    echo "run_hosts: $host.exe failed (exit $?) beside $folder/BrelDravo.dll" >&2
    status=1
  }
done

# Without its DLL a host does not start: the system loader refuses it
# (STATUS_DLL_NOT_FOUND; 53 is the low byte the process ends with).
rm "$work/run/BrelDravo.dll"
for host in "${hosts[@]}"; do
  out=$(cd "$work/run" && WINEDEBUG=err+module wine "$host.exe" "${args[@]}" 2>&1) && code=0 || code=$?
  if [ $code -eq 53 ] && [[ $out == *BrelDravo.dll*c0000135* ]] && [[ $out != *"ok "* ]]; then
    echo "ok $host.exe without BrelDravo.dll: refused by the loader"
  else
    echo "FAILED $host.exe without BrelDravo.dll: exit $code, printed:"
    echo "$out"
    status=1
  fi
done
exit $status
