#!/usr/bin/env bash
# Makes dist/BrelDravo-VERSION-ARCH.zip from dist/ARCH/ (both builds, below a
# top folder BrelDravo-VERSION-ARCH/) and dist/BrelDravo-VERSION-ARCH-symbols.zip
# from dist/ARCH-symbols/ (the debug files, below the same top folder, so
# that unpacked over the first each lies beside its file), for win32 and
# win64 or the architectures named, with CPack's ZIP generator
# (packaging/windows/archives), and dist/SHA256SUMS from CPack's checksum
# files (the lines of an architecture not named stay). Refuses when a folder holds other files than
# packaging/windows/archive-listing.txt (or symbols-listing.txt) lists, or
# lacks one.
#
# The same commit gives the same bytes: every entry carries the commit's
# time (SOURCE_DATE_EPOCH when set, as a build from a source archive sets
# it).
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(bash scripts/version.sh)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
archs=(win32 win64)
[ $# -eq 0 ] || archs=("$@")

# archive FOLDER LISTING ARCH SYMBOLS NAME
archive() {
  local expected found tree
  expected=$(grep -v '^#' "$2" | sort)
  found=$(cd "$1" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
  if [ "$found" != "$expected" ]; then
    echo "make-archives: $1 differs from $2:" >&2
    diff <(echo "$expected") <(echo "$found") >&2 || true
    exit 1
  fi
  tree=build/archives/$5
  rm -rf "$tree"
  cmake -S packaging/windows/archives -B "$tree" -DARCH="$3" -DSYMBOLS="$4" >/dev/null
  cpack --config "$tree/CPackConfig.cmake" >/dev/null
  mv "$tree/$5.zip" "$tree/$5.zip.sha256" dist/
}

# The other architectures' lines stay.
sums=$(cat dist/SHA256SUMS 2>/dev/null || true)
for arch in "${archs[@]}"; do
  top=BrelDravo-$version-$arch
  archive "dist/$arch" packaging/windows/archive-listing.txt "$arch" OFF "$top"
  archive "dist/$arch-symbols" packaging/windows/symbols-listing.txt "$arch" ON "$top-symbols"
  sums=$(echo "$sums" | grep -v -e " $top.zip\$" -e " $top-symbols.zip\$" || true)
  sums+=$'\n'$(cat "dist/$top.zip.sha256" "dist/$top-symbols.zip.sha256")
  rm "dist/$top.zip.sha256" "dist/$top-symbols.zip.sha256"
done
echo "$sums" | grep . | LC_ALL=C sort -k2 >dist/SHA256SUMS
