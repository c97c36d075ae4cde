#!/usr/bin/env bash
# Tab completion of dravo: the candidates the completion function offers for
# typical command lines, in a scratch folder of known files; and its command
# names are those of the tool's overview.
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
# check EXPECTED WORD...: completing the last word of "WORD..." offers
# EXPECTED (candidates sorted, each followed by '|').
check() {
    local expected=$1
    shift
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
check "i2cdetect|i2cdump|i2cget|i2cset|" dravo i2c
check "--help|-a|-f|-m|-r|-y|" dravo i2cset -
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

if [ "$failures" -ne 0 ]; then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "completion: all cases passed"
