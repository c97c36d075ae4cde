#!/usr/bin/env bash
# The man page: groff reads it without a warning, and it shows every command
# and option the tool's own help lists, with the same synopsis.
#   bash man_page_test.sh PAGE DRAVO
set -u
page=$1
dravo=$2
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

warnings=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed on $page"
[ -z "$warnings" ] || fail "groff warns about $page: $warnings"

# The page as plain text; a tag line starts at column 8.
mapfile -t rendered < <(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
shown() {
    local line
    for line in "${rendered[@]}"; do
        case "$line" in
            "       $1" | "       $1 "* | "       $1,"* | "       "*", $1" | "       "*", $1 "*) return 0 ;;
        esac
    done
    return 1
}

overview=$("$dravo" --help)
# Options: the first column of the Options section ("-q, --quiet").
while IFS= read -r line; do
    option=$(sed -E 's/^  (-[^ ]*( [A-Z-][^ ]*| -[^ ]*)*) .*/\1/' <<<"$line")
    shown "$option" || fail "option '$option' is not in the page"
done < <(sed -n '/^Options/,/^$/p' <<<"$overview" | grep -E '^  -')

# Commands: their names from the overview (a group's once: "port"), their
# synopses from their help.
checked=0
for name in $(sed -n '/^Commands:/,/^$/p' <<<"$overview" | grep -E '^  [a-z]' | awk '!seen[$1]++ {print $1}'); do
    help=$("$dravo" help "$name") || fail "dravo help $name failed"
    while IFS= read -r usage; do
        synopsis=${usage#usage: dravo }
        shown "$synopsis" || fail "command '$synopsis' is not in the page"
        checked=$((checked + 1))
    done < <(grep '^usage: dravo ' <<<"$help")
done
[ "$checked" -gt 0 ] || fail "no command found in dravo --help"

if [ "$failures" -ne 0 ]; then
    echo "$failures man page check(s) failed"
    exit 1
fi
echo "man page: no warning; $checked synopses shown"
