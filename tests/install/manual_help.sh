#!/bin/sh
# Every command and option that `tabulon --help` prints has its entry in the
# manual page: a line that starts with it, and for a command one in COMMANDS.
#   manual_help.sh PAGE BINARY
set -u
page=$1
binary=$2

help=$("$binary" --help 2>&1)
status=$?
if [ $status -ne 0 ]; then
    printf 'tabulon --help ended with status %s:\n%s\n' "$status" "$help"
    exit 1
fi

# The page as a reader sees it, without the overstrikes of bold and underline.
manual=$(mandoc -Tascii -O width=1000 "$page" | sed 's/.\x08//g')
commands_section=$(printf '%s\n' "$manual" | sed -n '/^COMMANDS$/,/^[A-Z][A-Z ]*$/p')

# Options: a word of the help that starts with - or -- and a letter.
options=$(printf '%s\n' "$help" |
    grep -oE -- '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' | sed -E 's/^[^-]+//' | sort -u)
# Commands: the word one blank after "tabulon" and its bracketed options on
# a usage line (a description stands further off), and the first word of
# each line of a "Commands:" list.
commands=$( {
    printf '%s\n' "$help" | sed -nE \
        's/^[[:space:]]*([Uu]sage:[[:space:]]*)?tabulon([[:space:]]+\[[^]]*\])* ([a-z][a-z-]*)([[:space:]].*)?$/\3/p'
    printf '%s\n' "$help" | awk '/^[[:space:]]*[Cc]ommands:?[[:space:]]*$/ { list = 1; next }
        /^[[:space:]]*$/ || /^[^[:space:]]/ { list = 0 }
        list && $1 ~ /^[a-z][a-z-]*$/ { print $1 }'
} | sort -u)

fail=0
if [ -z "$commands" ] || [ -z "$options" ]; then
    printf 'found no commands or no options in tabulon --help:\n%s\n' "$help"
    fail=1
fi
for option in $options; do
    printf '%s\n' "$manual" | grep -qE -- "^ +$option([^A-Za-z0-9-]|\$)" || {
        echo "the manual page has no entry for the option $option"
        fail=1
    }
done
for command in $commands; do
    printf '%s\n' "$commands_section" | grep -qE "^ {5}$command( |\$)" || {
        echo "the manual page's COMMANDS has no entry for $command"
        fail=1
    }
done
exit $fail
