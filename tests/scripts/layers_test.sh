#!/bin/sh
# Every C++ source file's includes keep to the layers that doc/HACKING.md
# draws, in the table of its section "What each folder includes": a file
# includes the headers of its own folder and those its row names (a folder
# by a name ending in /, a header by its path, any for all), and nothing
# else, its row being its own, its folder's, or the nearest folder's above
# it that has one; a freestanding folder's files include no system header but
# the compiler's own; and a test helper (*_test_helper.h) is included only
# by its own folder, the tests and the benchmark. A file in a folder that
# the table has no row for fails too, so that a new folder is drawn before
# it is used. It skips outside a git checkout, whose files it takes.
#
#   layers_test.sh SOURCE
set -eu
top=$1
hacking=$top/doc/HACKING.md
skip() { echo "layers test: skipped: $*"; exit 77; }
git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1 || skip "$top is no git checkout"

# The table's rows: folder, what it includes, whether it is freestanding.
rows=$(sed -n '/^### What each folder includes$/,/^#/p' "$hacking" |
	sed -n 's/^| `\([^`]*\)` | \(.*\) | \(yes\|no\) |$/\1|\2|\3/p' | tr -d '`')
[ -n "$rows" ] || { echo "layers test: no table of includes in doc/HACKING.md" >&2; exit 1; }

cd "$top"
# shellcheck disable=SC2046
out=$(git ls-files -c -o --exclude-standard '*.cpp' '*.h' | while IFS= read -r f; do
	[ -f "$f" ] && sed -n "s|^[ 	]*#[ 	]*include[ 	]*\\([\"<][^\">]*[\">]\\).*|$f \\1|p" "$f"
	# A file that includes nothing still needs a row.
	echo "$f -"
done | awk -v rows="$rows" '
	BEGIN {
		n = split(rows, line, "\n")
		for (i = 1; i <= n; i++) {
			split(line[i], col, "|")
			folder[i] = col[1]
			allowed[i] = col[2]
			free[i] = col[3] == "yes"
		}
		# The compiler'\''s own headers, which a freestanding build has.
		own["<stddef.h>"] = own["<stdint.h>"] = own["<cpuid.h>"] = own["<immintrin.h>"] = 1
	}
	function dir(path) { sub(/[^\/]*$/, "", path); return path }
	# The file'\''s row: its own, or its folder'\''s, or else the nearest
	# folder'\''s above it that has a row.
	function row(f,   i, best) {
		best = 0
		for (i = 1; i <= n; i++) {
			if (folder[i] == f)
				return i
			if (folder[i] ~ /\/$/ && index(f, folder[i]) == 1 &&
			    (best == 0 || length(folder[i]) > length(folder[best])))
				best = i
		}
		return best
	}
	function may(r, h,   k, list, m) {
		if (allowed[r] == "any")
			return 1
		m = split(allowed[r], list, /, */)
		for (k = 1; k <= m; k++)
			if (list[k] == h || (list[k] ~ /\/$/ && index(h, list[k]) == 1 && dir(h) == list[k]))
				return 1
		return 0
	}
	{
		f = $1
		inc = $2
		r = row(f)
		if (r == 0) {
			if (!(f in unrowed))
				print f ": its folder has no row in the table"
			unrowed[f] = 1
			next
		}
		if (inc == "-")
			next
		if (inc ~ /^</) {
			if (free[r] && !(inc in own))
				print f ": includes " inc ", a system header, in a freestanding folder"
			next
		}
		h = substr(inc, 2, length(inc) - 2)
		if (h ~ /_test_helper\.h$/) {
			if (dir(h) != dir(f) && folder[r] != "tests/" && folder[r] != "bench/")
				print f ": includes " h ", a test helper of another folder"
			next
		}
		if (dir(h) == dir(f) || may(r, h))
			next
		print f ": includes " h ", which " folder[r] " may not (doc/HACKING.md)"
	}')
if [ -n "$out" ]; then
	echo "$out" >&2
	echo "layers test: the includes above break the layers" >&2
	exit 1
fi
echo "layers test: ok"
