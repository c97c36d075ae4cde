#!/usr/bin/env bash
# Builds one architecture's deliverables (win64 unless named) a second time,
# from a copy of the source files (those git tracks or would) in another folder, and compares its
# archives with those in dist/ byte for byte: the same commit gives the same
# zips wherever it is built. dist/ARCH is built first (scripts/build-dist.sh).
#
#   reproducible.sh [win32|win64]
# BRELDRAVO_VERSION is the project's version. Exit 0 when both are the same.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
arch=${1:-win64}
version=${BRELDRAVO_VERSION:?the project version}
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}

# This folder's archives again, for the same time as the other's (quick: the
# trees are built).
bash scripts/build-dist.sh "$arch" >/dev/null

other=$(mktemp -d "${TMPDIR:-/tmp}/breldravo-again.XXXXXX")
trap 'rm -rf "$other"' EXIT
git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$other"
(cd "$other" && bash scripts/build-dist.sh "$arch" >/dev/null)

status=0
for zip in "BrelDravo-$version-$arch.zip" "BrelDravo-$version-$arch-symbols.zip"; do
  if cmp -s "dist/$zip" "$other/dist/$zip"; then
    echo "ok $zip: the same bytes built in $other"
  else
    echo "FAILED $zip differs when built in $other:"
    mkdir -p "$other/unpacked/here" "$other/unpacked/there"
    unzip -q -o "dist/$zip" -d "$other/unpacked/here"
    unzip -q -o "$other/dist/$zip" -d "$other/unpacked/there"
    diff -rq "$other/unpacked/here" "$other/unpacked/there" || true
    diff <(zipinfo -l "dist/$zip" | tail -n +3) <(zipinfo -l "$other/dist/$zip" | tail -n +3) || true
    status=1
  fi
done
exit $status
