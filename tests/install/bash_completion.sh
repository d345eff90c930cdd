#!/bin/bash
# The bash completion as a user meets it: the script sourced in bash, and
# the lines below completed as bash would, with the words of the line and
# the cursor at the end of the last one.
#   bash_completion.sh SCRIPT TABULON
# The commands and each command's options are those tabulon --help lists.
set -u
script=$1
tabulon=$2
# shellcheck source=help_words.sh
. "$(dirname "$0")/help_words.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

fail=0
problem() {
    printf '%s\n' "$@"
    fail=1
}

# shellcheck source=/dev/null
source "$script" || exit 1
[ "$(complete -p tabulon 2>&1)" = "complete -F _tabulon tabulon" ] ||
    problem "tabulon's completion is not _tabulon: $(complete -p tabulon 2>&1)"

# What the completion offers for a line of these words, one a line, sorted:
# the cursor at the end of the last word, or of word $CURSOR (0 is the
# command's). "--opt=value" is given as three words, as bash splits it.
offered() {
    COMP_WORDS=("$@")
    COMP_CWORD=${CURSOR:-$(($# - 1))}
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _tabulon "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
    [ ${#COMPREPLY[@]} = 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

# expect "WHAT" EXPECTED WORDS...: the line of WORDS offers exactly EXPECTED.
expect() {
    local what=$1 expected=$2 got
    shift 2
    got=$(offered "$@")
    [ "$got" = "$expected" ] ||
        problem "$what: '$*' offers:" "$got" "instead of:" "$expected"
}

# contains "WHAT" WORD WORDS...: the line of WORDS offers WORD among others.
contains() {
    local what=$1 word=$2
    shift 2
    offered "$@" | grep -qxF -- "$word" || problem "$what: '$*' does not offer $word"
}

lines() {
    printf '%s\n' "$@" | LC_ALL=C sort
}

help=$("$tabulon" --help)
commands=$(help_commands "$help")
[ -n "$commands" ] || problem "no commands in tabulon --help"
expect "the commands" "$(lines $commands)" tabulon ''
expect "the commands that start so" "$(lines $(printf '%s\n' $commands | grep '^e'))" tabulon e
expect "before a command" "$(lines -C --help --version)" tabulon -
expect "after -C DIR" "$(lines $commands)" tabulon -C /tmp ''

for command in $commands; do
    expect "the options of $command" "$(lines $(help_options "$help" "$command"))" \
        tabulon "$command" --
done
expect "an option by its start" "$(lines --dry-run --delimiter)" tabulon import --d

# Directories after -C.
mkdir cards 'old cards'
: >notes.csv
expect "directories after -C" "$(lines cards 'old cards')" tabulon -C ''
expect "directories after -C that start so" "old cards" tabulon -C o

# Files where a file goes, and - for standard input; nothing once it is given.
expect "import's FILE" "$(lines - cards notes.csv 'old cards')" tabulon import ''
expect "import's FILE after options" "notes.csv" tabulon import --replace n
expect "after import's FILE" "" tabulon import notes.csv ''

printf 'x\n' >cards/people.csv
expect "import's FILE from -C's directory" "people.csv" tabulon -C cards import p

# --encoding: the character sets iconv knows.
contains "--encoding" UTF-8 tabulon import --encoding ''
contains "--encoding=" UTF-8 tabulon import --encoding = ''
contains "--encoding by its start" UTF-8 tabulon import --encoding UTF
contains "--encoding" ISO-8859-15 tabulon import --encoding ISO-8859-1
offered tabulon import --encoding UTF | grep -v '^UTF' >/dev/null &&
    problem "--encoding UTF offers names that do not start with UTF"

# --columns: the header of import's FILE, the names after the last comma
# typed, counted from -C's directory; for export, the titles of the cards.
printf '\357\273\277"First Name",Last Name,E-mail\r\n1,2,3\r\n' >cards/people.csv
printf 'Name;Town\n' >semicolons.csv
expect "--columns from the header" "$(lines 'First\ Name' 'Last\ Name' E-mail)" \
    tabulon -C cards import people.csv --columns ''
CURSOR=5 expect "--columns after a comma" "E-mail,Last\\ Name" \
    tabulon -C cards import --columns E-mail,L people.csv
CURSOR=3 expect "--columns from a header of semicolons" "$(lines Name Town)" \
    tabulon import --columns '' semicolons.csv
expect "--columns without a file" "" tabulon import --columns ''
"$tabulon" -C cards import --columns 'E-mail,Last Name' --titles-from-header people.csv ||
    problem "the import that gives cards/ titles failed"
contains "export's --columns from the titles" E-mail "$tabulon" -C cards export --columns E

exit $fail
