#!/usr/bin/env bash
# Makes dist/BrelDravo-VERSION-win32.zip and -win64.zip from dist/win32/ and
# dist/win64/ (both builds each, below a top folder BrelDravo-VERSION-ARCH/)
# and dist/SHA256SUMS. Refuses when a folder holds other files than
# packaging/windows/archive-listing.txt lists, or lacks one.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(bash scripts/version.sh)
expected=$(grep -v '^#' packaging/windows/archive-listing.txt | sort)

rm -f dist/BrelDravo-*-win*.zip dist/SHA256SUMS
archives=()
for arch in win32 win64; do
  found=$(cd "dist/$arch" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
  if [ "$found" != "$expected" ]; then
    echo "make-archives: dist/$arch differs from packaging/windows/archive-listing.txt:" >&2
    diff <(echo "$expected") <(echo "$found") >&2 || true
    exit 1
  fi
  top=BrelDravo-$version-$arch
  stage=$(mktemp -d)
  cp -r "dist/$arch" "$stage/$top"
  # -X: no extra file attributes (owner ids, times beyond the DOS time).
  (cd "$stage" && zip -q -X -r "$OLDPWD/dist/$top.zip" "$top")
  rm -rf "$stage"
  archives+=("$top.zip")
done
(cd dist && sha256sum "${archives[@]}" >SHA256SUMS)
