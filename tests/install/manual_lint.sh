#!/bin/sh
# The manual page passes mandoc's linter at every level, style included.
#   manual_lint.sh PAGE
# Whether a page named under SEE ALSO is installed depends on the machine,
# not on this page, so that one message (and the note about mandoc's own
# database that comes with it) is left out.
set -u
page=$1
messages=$(mandoc -Tlint -W all "$page" 2>&1 |
    grep -v -e 'referenced manual not found' -e 'mandoc\.db')
if [ -n "$messages" ]; then
    printf '%s\n' "$messages"
    exit 1
fi
