# bash completion for ostrane: the commands, their options, and file names where a file is named.
_ostrane()
{
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    command=${COMP_WORDS[1]}
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "analyze skew --help --version" -- "$cur"))
        return
    fi
    case $prev in
    --dpi | --threshold | -j | --jobs | --overlay-scale | --lang | --pages)
        return ;;
    --cells)
        COMPREPLY=($(compgen -d -- "$cur"))
        return ;;
    --json | --erased | --overlay | --html | --output)
        COMPREPLY=($(compgen -f -- "$cur"))
        return ;;
    esac
    if [[ $cur == -* ]]; then
        local options="--dpi --threshold --pages --jobs --json --jsonl --quiet --help"
        [ "$command" = analyze ] && options="$options --single-block --no-shading-filter \
            --deskew --erased --overlay --overlay-scale --cells --html --in-place --text --lang \
            --output --output-images"
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -F _ostrane ostrane
