#!/bin/sh
# The manual page and the README say the same: every exit status that one
# lists the other lists too, and the README's cron lines, every crontab
# entry and variable, stand in the page as they are. The README and the
# releases' README.TXT list the same lines of the nightly batches, and the
# batches hold them; the DOS README.TXT fits an 80-column screen without
# wrapping. doc/HACKING.md names presets, tests and paths that exist, and
# its table of where a file's tests are covers every source file. Every
# doc, batch and script names debian/changelog's version.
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

# The pages' example lines as a reader sees them: varnoxel(1)'s, and
# varnoxel-night(1)'s, which shows the nightly log.
examples=$(sed -n '/^\.EX$/,/^\.EE$/p' "$page" "$top/doc/varnoxel-night.1" | sed 's/\\-/-/g; s/\\e/\\/g; s/\\(aq/'"'"'/g')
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

# The maintainer's guide names presets, CTest tests and files that exist:
# every preset its command lines use, of the kind the command takes; every
# test a command picks by name; and every path it gives in the checkout.
hacking=$top/doc/HACKING.md
presets=$top/CMakePresets.json
commands=$(sed -n 's/^    //p' "$hacking")
[ -n "$commands" ] || fail "no command lines in doc/HACKING.md"
# The names of one kind of preset, as CMakePresets.json lists them.
preset_names() { # configure|build|test|workflow
	awk -v kind="\"$1Presets\"" '
		$1 == kind ":" { on = 1; next }
		on && /^  "[a-zA-Z]+Presets"/ { on = 0 }
		on { while (match($0, /"name": "[^"]*"/)) { print substr($0, RSTART + 9, RLENGTH - 10); $0 = substr($0, RSTART + RLENGTH) } }
	' "$presets"
}
used=$(printf '%s\n' "$commands" | awk '{
	for (i = 1; i < NF; i++) {
		if ($i != "--preset") continue
		kind = "configure"
		for (j = i - 1; j >= 1 && $j != "&&" && $j != "|"; j--) {
			if ($j == "--build") kind = "build"
			if ($j == "--workflow") kind = "workflow"
			if ($j == "ctest") kind = "test"
		}
		print kind, $(i + 1)
	}
}' | sort -u)
[ -n "$used" ] || fail "doc/HACKING.md uses no preset"
missing=$(printf '%s\n' "$used" | while read -r kind name; do
	preset_names "$kind" | grep -qxF -- "$name" || printf '%s preset %s\n' "$kind" "$name"
done)
[ -z "$missing" ] || fail "doc/HACKING.md uses presets that CMakePresets.json lacks: $missing"

# The tests and the test programs the build defines, a name made in a loop
# as a pattern; the commands pick tests by name, and the map of the tests
# names tests and programs (`unit_tests`'s cases) in its second column
# (a name that starts with _ is the one before it, shortened).
defined=$(cd "$top" && find . \( -path '*/build*' -o -path './obj-*' \) -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -exec cat {} + |
	sed -n 's/.*add_test(NAME \([^ )]*\).*/\1/p; s/.*add_executable(\([^ )]*\).*/\1/p' |
	sed 's/\${[^}]*}/[A-Za-z0-9_]*/g' | sort -u | paste -sd '|' -)
picked=$(printf '%s\n' "$commands" | sed -n "s/.* -R '^\\([A-Za-z0-9_]*\\)\\\$'.*/\\1/p")
[ -n "$picked" ] || fail "doc/HACKING.md picks no test by name"
mapped=$(sed -n '/^## The tests$/,/^## /p' "$hacking" | awk -F'|' '/^\| / { print $3 }' |
	grep -o '`[A-Za-z0-9][A-Za-z0-9_]*`' | tr -d '`')
[ -n "$mapped" ] || fail "doc/HACKING.md's map of the tests names no test"
missing=$(printf '%s\n' $picked $mapped | grep -vxE -- "$defined" || true)
[ -z "$missing" ] || fail "doc/HACKING.md names tests that no CMakeLists.txt or .cmake file defines: $(echo $missing)"

# The table of where a file's tests are covers every source file of the
# programs' folders with a row's pattern (the shell's); the tests it names
# are paths, which the check of paths below finds.
patterns=$(sed -n "/^### Where a file's tests are\$/,/^#/p" "$hacking" | sed -n 's/^| \([^|]*\) |.*/\1/p' |
	grep -o '`[^`]*`' | tr -d '`')
[ -n "$patterns" ] || fail "doc/HACKING.md has no table of where a file's tests are"
uncovered=$(cd "$top" && set -f && find run tally bulletin platform preview tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.S' \) |
	while IFS= read -r f; do
		covered=
		for p in $patterns; do
			# shellcheck disable=SC2254
			case $f in $p) covered=1 ;; esac
		done
		[ -n "$covered" ] || printf '%s\n' "$f"
	done)
[ -z "$uncovered" ] || fail "doc/HACKING.md's table of where a file's tests are has no row for: $(echo $uncovered)"

# The version is written once, in debian/changelog's first entry, which
# the build takes: every doc, batch and script that names a version of
# varnoxel names that one.
version=$(sed -n '1s/^varnoxel (\([0-9][0-9.]*\)).*/\1/p' "$top/debian/changelog")
[ -n "$version" ] || fail "debian/changelog begins with no entry for a version of varnoxel"
stale=$(cd "$top" && grep -rIoiE --exclude-dir='build*' --exclude-dir='obj-*' --exclude-dir=.git --exclude=changelog \
	'varnoxel[-_ ][0-9]+\.[0-9]+' . | grep -viE "[-_ ]$(printf '%s' "$version" | sed 's/\./\\./g')\$" || true)
[ -z "$stale" ] || fail "these name another version than debian/changelog's $version: $(echo $stale)"

# Paths in the checkout: a word in backquotes, or on a command line, that
# starts with one of its top folders. A * in one matches as the shell's does.
tops=$(cd "$top" && for d in */ .ci/; do printf '%s\n' "${d%/}"; done | grep -v '^build')
words=$( { grep -o '`[^`]*`' "$hacking" | tr -d '`' | tr ' ' '\n'
	printf '%s\n' "$commands" | tr ' "' '\n\n' | sed 's/^\$PWD\///; s/[:,;)]*$//'; } | sort -u)
missing=$(printf '%s\n' "$words" | while IFS= read -r w; do
	case $w in */*) ;; *) continue ;; esac
	printf '%s\n' "$tops" | grep -qxF -- "${w%%/*}" || continue
	# (The loop runs once, on the first match or the pattern itself.)
	for f in "$top"/$w; do [ -e "$f" ] || printf '%s\n' "$w"; break; done
done)
[ -z "$missing" ] || fail "doc/HACKING.md names paths that do not exist: $missing"
echo "doc test: ok"
