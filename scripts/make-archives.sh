#!/usr/bin/env bash
# Makes dist/BrelDravo-VERSION-ARCH.zip from dist/ARCH/ (both builds, below a
# top folder BrelDravo-VERSION-ARCH/) and dist/BrelDravo-VERSION-ARCH-symbols.zip
# from dist/ARCH-symbols/ (the debug files, below the same top folder, so
# that unpacked over the first each lies beside its file), for win32 and
# win64 or the architectures named, and dist/SHA256SUMS. Refuses when a
# folder holds other files than packaging/windows/archive-listing.txt (or
# symbols-listing.txt) lists, or lacks one.
#
# The same commit gives the same bytes: every entry carries the commit's
# time (SOURCE_DATE_EPOCH when set, as a build from a source archive sets
# it), in UTC, with fixed permissions, in sorted order.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(BrelDravo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
archs=(win32 win64)
[ $# -eq 0 ] || archs=("$@")

# archive FOLDER LISTING ZIP TOP
archive() {
  local expected found stage
  expected=$(grep -v '^#' "$2" | sort)
  found=$(cd "$1" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
  if [ "$found" != "$expected" ]; then
    echo "make-archives: $1 differs from $2:" >&2
    diff <(echo "$expected") <(echo "$found") >&2 || true
    exit 1
  fi
  stage=$(mktemp -d)
  cp -r "$1" "$stage/$4"
  chmod -R u=rwX,go=rX "$stage/$4"
  find "$stage/$4" -exec touch -h -d "@$epoch" {} +
  rm -f "$3"
  # -X: no extra file attributes (owner ids, times beyond the DOS time).
  (cd "$stage" && find "$4" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$OLDPWD/$3")
  rm -rf "$stage"
}

rm -f dist/SHA256SUMS
archives=()
for arch in "${archs[@]}"; do
  top=BrelDravo-$version-$arch
  archive "dist/$arch" packaging/windows/archive-listing.txt "dist/$top.zip" "$top"
  archive "dist/$arch-symbols" packaging/windows/symbols-listing.txt "dist/$top-symbols.zip" "$top"
  archives+=("$top.zip" "$top-symbols.zip")
done
(cd dist && sha256sum "${archives[@]}" >SHA256SUMS)
