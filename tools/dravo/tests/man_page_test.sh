#!/usr/bin/env bash
# The man page: groff reads it without a warning, it shows every command
# and option the tool's own help lists, with the same synopsis, every form
# of a command the tool's descriptions list ('dravo grammar'), and in each
# command's entries every option its description documents.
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

grammar=$("$dravo" grammar) || fail "dravo grammar failed"
# Every form, those the help does not list too ("dump --map").
while IFS=$'\t' read -r _ _ _ synopsis _; do
    shown "$synopsis" || fail "command '$synopsis' is not in the page"
done < <(grep $'^form\t' <<<"$grammar")

# The page with each paragraph on one line (nothing hyphenated), and the
# entries of a command: its tag lines (at column 8, as shown() reads them)
# with the lines under them.
mapfile -t wide < <(groff -man -Tascii -P-cbou -rLL=5000n "$page" 2>/dev/null)
entries_of() {
    local line inside=0 tag="^       ([^ ,]+, )*$1( |,|$)"
    for line in "${wide[@]}"; do
        [ -z "${line// /}" ] && continue
        if [[ $line == "        "* ]]; then
            :
        elif [[ $line =~ $tag ]]; then
            inside=1
        else
            inside=0
        fi
        [ "$inside" -eq 1 ] && printf '%s\n' "$line"
    done
}
# The option names in a text, a bundle's letters each too ("[-fyar]").
option_names() {
    grep -oE -- '(^|[^-[:alnum:]])-[-[:alpha:]]+' | sed -E 's/^[^-]//' | while read -r name; do
        echo "$name"
        if [[ $name =~ ^-[[:alpha:]]{2,}$ ]]; then
            for ((at = 1; at < ${#name}; at++)); do echo "-${name:at:1}"; done
        fi
    done | sort -u
}
options_checked=0
for command in $(awk -F'\t' '$1 == "form" && !seen[$2]++ {gsub(/ /, "_", $2); print $2}' <<<"$grammar"); do
    command=${command//_/ }
    named=$(entries_of "$command" | option_names)
    [ -n "$(entries_of "$command")" ] || fail "command '$command' has no entry in the page"
    while IFS=$'\t' read -r _ _ _ short long _; do
        options_checked=$((options_checked + 1))
        name=$long
        [ "$name" = "-" ] && name=$short
        grep -qxF -e "$short" -e "$long" <<<"$named" ||
            fail "option $name of '$command' is not in its entry of the page"
    done < <(awk -F'\t' -v c="$command" '$1 == "option" && $2 == c && $9 == "documented"' <<<"$grammar")
done

if [ "$failures" -ne 0 ]; then
    echo "$failures man page check(s) failed"
    exit 1
fi
echo "man page: no warning; $checked synopses shown; $options_checked options in their entries"
