# bash completion for dravo: options, commands and their words, files for
# run, map and --map, folders for install, and register names from the map
# given with --map. Installed as share/bash-completion/completions/dravo;
# or load it by hand: source dravo.bash

_dravo_commands="open close address hwaddr get set dump expect verify detect wait program i2cdetect i2cget i2cset i2cdump i2ctransfer port buffer spi install run help sleep quit exit echo map gui"
_dravo_global_options="--json -q --quiet -a --address --hw --map -h --help -V --version"

# The register names (and NAME.FIELD) of a map file: the first word of each
# line that is not blank, a comment or its "chip NAME DEV" line. A map for a
# chip (its chip line, or --map FILE@DEV) gives CHIP.NAME too.
_dravo_map_names() {
    local file=$1 chip=""
    case "$file" in
        *@[0-9]*) file=${file%@*}; chip=${file##*/}; chip=${chip%.*} ;;
    esac
    [ -r "$file" ] && [ -f "$file" ] || return
    local line word second names=()
    while IFS= read -r line || [ -n "$line" ]; do
        line=${line%%#*}
        read -r word second _ <<<"$line"
        if [ "$word" = chip ] && [[ $second == [A-Za-z_]* ]]; then
            chip=$second
            continue
        fi
        [ -n "$word" ] && names+=("$word")
    done <"$file"
    printf '%s\n' "${names[@]}"
    [ -n "$chip" ] && printf "$chip.%s\\n" "${names[@]}"
}

# COMPREPLY from compgen's arguments, one candidate a line (names with
# blanks stay whole).
_dravo_reply() {
    mapfile -t COMPREPLY < <(compgen "$@")
}

# Files (or folders, with -d) completed as paths.
_dravo_paths() {
    compopt -o filenames 2>/dev/null
    _dravo_reply "${1:--f}" -- "$cur"
}

_dravo() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local i=1 command="" maps=() command_at=0

    # The global options before the command, and the command itself.
    while [ "$i" -lt "$COMP_CWORD" ]; do
        local word=${COMP_WORDS[i]}
        case "$word" in
            -a|--address|--hw) i=$((i + 2)); continue ;;
            --map) maps+=("${COMP_WORDS[i+1]}"); i=$((i + 2)); continue ;;
            --map=*) maps+=("${word#--map=}") ;;
            -*) ;;
            *) command=$word; command_at=$i; break ;;
        esac
        i=$((i + 1))
    done

    if [ -z "$command" ]; then
        case "$prev" in
            --map) _dravo_paths; return ;;
            -a|--address|--hw) COMPREPLY=(); return ;;
        esac
        if [[ $cur == -* ]]; then
            _dravo_reply -W "$_dravo_global_options" -- "$cur"
        else
            _dravo_reply -W "$_dravo_commands" -- "$cur"
        fi
        return
    fi

    # A group's own command comes right after the group.
    case "$command" in
        port|buffer|spi)
            if [ "$COMP_CWORD" -eq $((command_at + 1)) ]; then
                case "$command" in
                    port) _dravo_reply -W "get set" -- "$cur" ;;
                    buffer) _dravo_reply -W "get set to-i2c from-i2c" -- "$cur" ;;
                    spi) _dravo_reply -W "send get" -- "$cur" ;;
                esac
                return
            fi
            ;;
    esac

    local options=""
    case "$command" in
        get|expect) options="-w --word -f --force -y --yes" ;;
        verify) options="-w --word -f --force -y --yes --image" ;;
        set) options="-w --word -m --mask -r --read-back -f --force -y --yes" ;;
        dump) options="-w --word --map -f --force -y --yes --image" ;;
        wait) options="-w --word -f --force --timeout --interval --failures" ;;
        program) options="--image --verify --timeout -f --force" ;;
        buffer)
            case "${COMP_WORDS[command_at+1]}" in
                to-i2c|from-i2c) options="-f --force" ;;
            esac
            ;;
        run) options="-k --keep-going -x --echo" ;;
        install) options="--force --loader" ;;
        i2cget) options="-f -y -a" ;;
        i2cset) options="-f -y -a -m -r" ;;
        i2cdump) options="-f -y -a -r" ;;
        i2cdetect) options="-y -a -r" ;;
        i2ctransfer) options="-f -y -v -a" ;;
        gui) options="--map --port --listen --no-browser" ;;
    esac
    if [[ $cur == -* ]]; then
        _dravo_reply -W "$options --help" -- "$cur"
        return
    fi
    [ "$prev" = "--image" ] && { _dravo_paths; return; }
    case "$command" in
        gui) [ "$prev" = "--map" ] && _dravo_paths ;;
        run|map) _dravo_paths ;;
        install) _dravo_paths -d ;;
        help) _dravo_reply -W "$_dravo_commands" -- "$cur" ;;
        get|set|expect|verify|wait)
            # The register (the first word after the options) by name.
            case "$prev" in -m|--mask|--timeout|--interval|--failures) return ;; esac
            local j=$((command_at + 1))
            while [ "$j" -lt "$COMP_CWORD" ]; do
                case "${COMP_WORDS[j]}" in
                    -m|--mask|--timeout|--interval|--failures) j=$((j + 2)) ;;
                    -*) j=$((j + 1)) ;;
                    *) return ;;  # REG is given already
                esac
            done
            local map names=""
            for map in "${maps[@]}"; do names+="$(_dravo_map_names "$map") "; done
            _dravo_reply -W "$names" -- "$cur"
            ;;
    esac
}

complete -F _dravo dravo
