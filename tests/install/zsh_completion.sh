#!/bin/sh
# The zsh completion: it parses, and with zsh's _describe and _arguments
# standing in to print what they are given, it offers the commands and each
# command's options that tabulon --help lists, and a FILE where one goes.
#   zsh_completion.sh SCRIPT TABULON
set -u
script=$1
tabulon=$2
. "$(dirname "$0")/help_words.sh"

fail=0
problem() {
    printf '%s\n' "$@"
    fail=1
}

zsh -n "$script" || exit 1

# "COMMAND:" and each _arguments spec, one a line; then "commands:" and
# the _describe entries.
given=$(zsh -f -c '
    _describe() { print -rl -- ${(P)${argv[-1]}} }
    _arguments() { print -rl -- "$@" }
    source "$1" >/dev/null
    print -r -- "commands:"
    _tabulon_commands
    for command in ${argv[2,-1]}; do
        print -r -- "$command:"
        _tabulon_command_arguments $command
    done' zsh "$script" $(help_commands "$("$tabulon" --help)")) ||
    problem "the completion functions failed in zsh"

help=$("$tabulon" --help)
listed=$(printf '%s\n' "$given" | sed -n '/^commands:$/,/^[a-z-]*:$/p' | sed '1d;$d' |
    sed 's/:.*//')
commands=$(help_commands "$help")
[ "$listed" = "$commands" ] || problem "the commands offered:" "$listed" "instead of:" "$commands"

for command in $commands; do
    specs=$(printf '%s\n' "$given" | awk -v c="$command:" '$0 == c { on = 1; next } /^[a-z-]+:$/ { on = 0 } on')
    options=$(printf '%s\n' "$specs" | sed -n 's/^\(--[a-z-]*\).*/\1/p' | sort)
    expected=$(help_options "$help" "$command" | sort)
    [ "$options" = "$expected" ] ||
        problem "the options of $command:" "$options" "instead of:" "$expected"
done
printf '%s\n' "$given" | awk '$0 == "import:" { on = 1; next } /^[a-z-]+:$/ { on = 0 } on' |
    grep -qxF '1:FILE:_tabulon_file' || problem "import's FILE is not completed as a file"

exit $fail
