# What tabulon --help lists, for the completion tests to hold the
# completions to; sourced.

# The commands, one a line: the words after "tabulon [-C DIR]" in the usage.
help_commands() {
    printf '%s\n' "$1" | sed -n 's/^  tabulon \[-C DIR\] \([a-z][a-z-]*\).*/\1/p'
}

# The options of command $2, one a line: the [--option] words of its synopsis.
help_options() {
    printf '%s\n' "$1" | awk -v c="$2" '
        /^  tabulon / { on = ($3 == c || $4 == c) }
        /^Options:/ { on = 0 }
        on' | grep -o '\[--[a-z-]*' | tr -d '['
}
