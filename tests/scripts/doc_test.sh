#!/bin/sh
# The manual page and the README say the same: every exit status that one
# lists the other lists too, and the README's cron lines, every crontab
# entry and variable, stand in the page as they are. The README and the
# releases' README.TXT list the same lines of the nightly batches, and the
# batches hold them; the DOS README.TXT fits an 80-column screen without
# wrapping.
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
missing=$(printf '%s\n' "$lines" | while IFS= read -r line; do
	printf '%s\n' "$examples" | grep -qxF -- "$line" || printf '%s\n' "$line"
done)
[ -z "$missing" ] || fail "the manual page lacks: $missing"

# The batches' lines that the sysop changes, as the docs list them: from
# the first to the end of its indented block. Each doc lists the same, and
# each line stands in the shipped batch as it is.
# (awk takes the first line from the environment, where no \ is an escape.)
listed() { first="    $2" awk '$0 == ENVIRON["first"] { on = 1 } on && !/^    / { exit } on' "$1" | sed 's/^    //'; }
check_batch() { # first-line batch-file doc...
	head=$1 file=$2
	shift 2
	b=$(listed "$readme" "$head")
	[ -n "$b" ] || fail "the README lists no lines of $file"
	for doc in "$@"; do
		[ "$b" = "$(listed "$doc" "$head")" ] || fail "$doc lists other lines of $file than the README"
	done
	lines=$(tr -d '\r' <"$file")
	# (A fail inside the pipeline would end only its subshell.)
	missing=$(printf '%s\n' "$b" | while IFS= read -r line; do
		printf '%s\n' "$lines" | grep -qxF -- "$line" || printf '%s\n' "$line"
	done)
	[ -z "$missing" ] || fail "$file lacks the listed lines: $missing"
	cr=$(printf '\r')
	[ "$(grep -c "$cr\$" "$file")" = "$(wc -l <"$file")" ] || fail "$file is not CR LF text"
}
check_batch 'SET DESIRE=C:\DESIRE' "$top/doc/EVENT.BAT" "$dostext"
check_batch 'set "VXDIR=D:\varnoxel"' "$top/doc/TOPDL.CMD" "$top/doc/README-WIN.TXT"
# A line of 80 characters fills the row, and the cursor wraps past it.
wide=$(awk 'length > 79 { print FNR ": " length " characters" }' "$dostext")
[ -z "$wide" ] || fail "README.TXT is wider than 79 columns at line $wide"
echo "doc test: ok"
