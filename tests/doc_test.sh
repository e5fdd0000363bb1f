#!/bin/sh
# The manual page and the README say the same: every exit status that one
# lists the other lists too, and the README's cron lines, every crontab
# entry and variable, stand in the page as they are. The DOS release's
# README.TXT holds the nightly batch as the README does, and fits an
# 80-column screen without wrapping.
set -eu
top=$1
page=$top/doc/varnoxel.1
readme=$top/README.md
dostext=$top/doc/README.TXT
fail() { echo "doc test: $*" >&2; exit 1; }

# The statuses of the README's table, and of the page's .TP/.B items.
readme_statuses() {
	sed -n '/^## Exit status$/,/^## /p' "$readme" | sed -n 's/^| \([0-9][0-9]*\) |.*/\1/p' | sort -n
}
page_statuses() {
	sed -n '/^\.SH EXIT STATUS$/,/^\.SH /p' "$page" |
		awk 'prev == ".TP" && /^\.B [0-9]+$/ { print $2 } { prev = $0 }' | sort -n
}
r=$(readme_statuses)
p=$(page_statuses)
[ -n "$r" ] || fail "no exit statuses in the README"
[ "$r" = "$p" ] || fail "exit statuses differ: README $(echo $r), manual page $(echo $p)"

# The page's example lines as a reader sees them.
examples=$(sed -n '/^\.EX$/,/^\.EE$/p' "$page" | sed 's/\\-/-/g; s/\\e/\\/g; s/\\(aq/'"'"'/g')
lines=$(sed -n '/^## Running it every night from cron$/,/^## /p' "$readme" | sed -n 's/^    //p')
[ -n "$lines" ] || fail "no command lines in the README's cron section"
echo "$lines" | while IFS= read -r line; do
	printf '%s\n' "$examples" | grep -qxF -- "$line" || fail "the manual page lacks: $line"
done

# The batch: from its @ECHO OFF to the end of its indented block.
batch() { awk '/^    @ECHO OFF$/ { on = 1 } on && !/^    / { exit } on' "$1"; }
b=$(batch "$readme")
[ -n "$b" ] || fail "no DOS batch in the README"
[ "$b" = "$(batch "$dostext")" ] || fail "the DOS batch of doc/README.TXT is not the README's"
# A line of 80 characters fills the row, and the cursor wraps past it.
wide=$(awk 'length > 79 { print FNR ": " length " characters" }' "$dostext")
[ -z "$wide" ] || fail "README.TXT is wider than 79 columns at line $wide"
echo "doc test: ok"
