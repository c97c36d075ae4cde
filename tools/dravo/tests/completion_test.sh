#!/usr/bin/env bash
# Tab completion of dravo: the candidates the completion function offers for
# typical command lines, in a scratch folder of known files; its command
# names are those of the tool's overview; and for every command, option and
# argument the tool's descriptions list ('dravo grammar'), it offers what
# they say: each command's options, nothing or files after an option's
# value, register names only where a register goes, files and folders where
# they go.
#   bash completion_test.sh COMPLETION_SCRIPT DRAVO
set -u
source "$1"
dravo=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir kit
touch steps.dravo "bench notes.txt"
printf 'CTRL 0x07 byte\nCTRL.MODE 5:4   # mode\n\n# a comment\nCFG 0x02 word\nSTATUS 0x10 byte\n' >regs.map

failures=0
checked=0
# check EXPECTED WORD...: completing the last word of "WORD..." offers
# EXPECTED (candidates sorted, each followed by '|').
check() {
    local expected=$1
    shift
    checked=$((checked + 1))
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _dravo
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | grep -v '^$' | tr '\n' '|')
    if [ "$got" != "$expected" ]; then
        echo "FAIL: '$*': expected '$expected', got '$got'"
        failures=$((failures + 1))
    fi
}

# Commands and global options.
check "get|" dravo ge
check "detect|dump|" dravo d
check "--json|" dravo --js
check "port|" dravo -q -a 0x50 po
check "" dravo --hw ""
# A group's commands.
check "get|set|" dravo port ""
check "from-i2c|" dravo buffer fr
check "send|" dravo spi se
# Each command's options.
check "--read-back|" dravo set --r
check "--force|--help|--mask|--read-back|--word|--yes|-f|-m|-r|-w|-y|" dravo set -
check "--map|" dravo dump --m
check "--image|" dravo dump --i
check "bench notes.txt|kit|regs.map|steps.dravo|" dravo dump --image ""
check "--force|" dravo get --f
check "--echo|" dravo run --e
check "i2cdetect|i2cdump|i2cget|i2cset|i2ctransfer|" dravo i2c
check "--help|-a|-f|-m|-r|-y|" dravo i2cset -
check "--help|-a|-f|-v|-y|" dravo i2ctransfer -
check "--help|--listen|--map|--no-browser|--port|" dravo gui -
# Files for run, map and --map; folders for install.
check "bench notes.txt|kit|regs.map|steps.dravo|" dravo run ""
check "steps.dravo|" dravo -q run -k st
check "regs.map|" dravo --map re
check "regs.map|" dravo map r
check "kit|" dravo install --force ""
# Register names from the map of --map, only in REG's place.
check "CTRL|CTRL.MODE|" dravo --map regs.map get CT
check "CFG|" dravo --map=regs.map set -m 0x30 CF
check "" dravo --map regs.map set CTRL ""
check "" dravo get CT
check "STATUS|" dravo --map regs.map wait --timeout 2s ST
check "" dravo --map regs.map wait --timeout ""
check "--interval|" dravo wait --i
check "--image|" dravo verify --im
check "steps.dravo|" dravo verify --image st
# help knows the commands.
check "set|sleep|spi|" dravo help s

# The names it completes are the commands dravo lists (a group's once).
listed=$("$dravo" --help | sed -n '/^Commands:/,/^$/p' | grep -E '^  [a-z]' | awk '!seen[$1]++ {print $1}' | sort)
completed=$(printf '%s\n' $_dravo_commands | sort)
if [ "$listed" != "$completed" ]; then
    echo "FAIL: completed commands differ from dravo --help (< help, > completion):"
    diff <(echo "$listed") <(echo "$completed")
    failures=$((failures + 1))
fi

# What the descriptions say ('dravo grammar', fields in its header comment).
grammar=$("$dravo" grammar) || {
    echo "FAIL: dravo grammar failed"
    exit 1
}
all_files="bench notes.txt|kit|regs.map|steps.dravo|"
names_c="CFG|CTRL|CTRL.MODE|"
# sorted CANDIDATE...: the candidates as check expects them.
sorted() {
    printf '%s\n' "$@" | LC_ALL=C sort -u | grep -v '^$' | tr '\n' '|'
}
# offered NAMES: the names of a grammar OFFERED field, one a line.
offered() {
    [ "$1" = "-" ] || tr ',' '\n' <<<"$1"
}
# value_candidates HOLDS: what follows an option whose value holds HOLDS.
value_candidates() {
    case "$1" in
        file) echo "$all_files" ;;
        folder) echo "kit|" ;;
        *) echo "" ;;
    esac
}

# The global options, and what follows one that takes a value.
global_names=()
while IFS=$'\t' read -r _ _ _ value holds names _; do
    for name in $(offered "$names"); do
        global_names+=("$name")
        [ "$value" = "-" ] || check "$(value_candidates "$holds")" dravo "$name" ""
    done
done < <(grep $'^global\t' <<<"$grammar")
check "$(sorted "${global_names[@]}")" dravo -
if [ "$(sorted "${global_names[@]}")" != "$(sorted $_dravo_global_options)" ]; then
    echo "FAIL: the global options differ from dravo's: $(sorted $_dravo_global_options)"
    failures=$((failures + 1))
fi

# The commands and each group's commands.
mapfile -t commands < <(awk -F'\t' '$1 == "form" && !seen[$2]++ {print $2}' <<<"$grammar")
first_words=()
for command in "${commands[@]}"; do first_words+=("${command%% *}"); done
if [ "$(sorted "${first_words[@]}")" != "$(sorted $_dravo_commands)" ]; then
    echo "FAIL: the commands differ from dravo's: $(sorted "${first_words[@]}")"
    failures=$((failures + 1))
fi
check "$(sorted "${first_words[@]}")" dravo help ""
for group in $(printf '%s\n' "${commands[@]}" | awk 'NF == 2 {print $1}' | sort -u); do
    mapfile -t members < <(printf '%s\n' "${commands[@]}" | awk -v g="$group" '$1 == g {print $2}')
    check "$(sorted "${members[@]}")" dravo "$group" ""
done

# Each command's options (every form's) and --help; what follows a value's
# option.
for command in "${commands[@]}"; do
    read -ra words <<<"$command"
    options=(--help)
    while IFS=$'\t' read -r _ _ _ _ _ value holds names _; do
        for name in $(offered "$names"); do
            options+=("$name")
            [ "$value" = "-" ] || check "$(value_candidates "$holds")" dravo "${words[@]}" "$name" ""
        done
    done < <(awk -F'\t' -v c="$command" '$1 == "option" && $2 == c' <<<"$grammar")
    check "$(sorted "${options[@]}")" dravo "${words[@]}" -
done

# A form's first argument: register names of the map where it holds a
# register (also after each of the form's options), files, folders or
# commands where it holds them, nothing else.
while IFS=$'\t' read -r _ command form _ selector; do
    read -ra words <<<"$command"
    holds=$(awk -F'\t' -v c="$command" -v f="$form" \
        '$1 == "argument" && $2 == c && $3 == f && $4 == 0 {print $6}' <<<"$grammar")
    chosen=()
    if [ "$selector" != "-" ]; then
        chosen=("$selector")
        grep -q $'^option\t'"$command"$'\t'"$form"$'\t[^\t]*\t'"$selector"$'\t-\t' <<<"$grammar" ||
            chosen+=(x)
    fi
    expected=""
    [ "$holds" = "register" ] && expected=$names_c
    check "$expected" dravo --map regs.map "${words[@]}" "${chosen[@]}" C
    while IFS=$'\t' read -r _ _ _ _ _ value _ names _; do
        for name in $(offered "$names"); do
            [ "$name" = "$selector" ] && continue
            given=("$name")
            [ "$value" = "-" ] || given+=(x)
            check "$expected" dravo --map regs.map "${words[@]}" "${chosen[@]}" "${given[@]}" C
        done
    done < <(awk -F'\t' -v c="$command" -v f="$form" '$1 == "option" && $2 == c && $3 == f' <<<"$grammar")
    if [ "$selector" = "-" ]; then
        case "$holds" in
            file | folder) check "$(value_candidates "$holds")" dravo "${words[@]}" "" ;;
            command) check "$(sorted "${first_words[@]}")" dravo "${words[@]}" "" ;;
        esac
    fi
done < <(grep $'^form\t' <<<"$grammar")

if [ "$failures" -ne 0 ]; then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "completion: all $checked cases passed"
