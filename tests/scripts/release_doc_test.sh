#!/bin/sh
# The docs' figures and lists of the DOS side, held to what the builds
# make: VARNOXEL.EXE's size and load size, and the free memory it needs
# (the load and the least that the memory suite runs with), in README.TXT
# and doc/dos.md; the files of VARNOX10.ZIP and of the FreeDOS package, as
# the DOS build packs them, in README.md and README.TXT; and the files of
# share/varnoxel/, as the install puts them, in README.md. Skipped (77)
# where the DOS build has not made its ZIPs.
#
#   release_doc_test.sh SOURCE DOS_BUILD BUILD
set -eu
top=$1
dos=$2
build=$3
fail() { echo "release doc test: $*" >&2; exit 1; }
# CI requires the DOS build (VARNOXEL_REQUIRE_DOS=1): a skip there fails.
skip() {
	[ "${VARNOXEL_REQUIRE_DOS:-}" != 1 ] || fail "required, but $*"
	echo "release doc test: skipped: $*"
	exit 77
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$(dirname "$0")/current_zips.sh"
current_zips "$dos" "$top" "$scratch"
for f in VARNOXEL.EXE VARNOX10.ZIP VARNOXEL.ZIP; do
	[ -f "$dos/$f" ] || skip "no $f in $dos (cmake --preset dos && cmake --build --preset dos --target zip)"
done
command -v zipinfo >/dev/null || skip "no zipinfo to list the ZIPs (apt-get install unzip)"
readme=$top/README.md
dostext=$top/doc/README.TXT
dosdoc=$top/doc/dos.md

# A doc's text as one line, every run of blanks one blank: a figure or a
# list may be broken across lines.
flat() { tr '\n' ' ' <"$1" | tr -s ' '; }
holds() { # doc text what
	flat "$1" | grep -qF -- "$2" || fail "$(basename "$1") does not say: $2"
}
commas() { echo "$1" | sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/; ta'; }

# The header's words, little-endian, at their offsets in the MZ header:
# the bytes of the last page, the pages, the header's paragraphs, and the
# least memory beyond the image, in paragraphs.
word() { od -An -tu2 -j "$2" -N 2 "$1" | tr -d ' '; }
exe=$dos/VARNOXEL.EXE
last=$(word "$exe" 2) pages=$(word "$exe" 4) header=$(word "$exe" 8) min=$(word "$exe" 10)
image=$((pages * 512 - (last != 0 ? 512 - last : 0) - header * 16))
load=$(((16 + (image + 15) / 16 + min) * 16))
size=$(stat -c %s "$exe")
# The memory suite's cases: the fewest paragraphs beyond the load that a
# run has a cache with are one more than those that give no cache.
none=$(sed -n 's/.*"\([0-9][0-9]*\) paragraphs: no cache".*/\1/p' "$top/tests/dos/dos_memory_test.cpp" | sort -u)
[ "$(echo "$none" | wc -l)" -eq 1 ] && [ -n "$none" ] || fail "no one case of no cache in the memory suite: $none"
beyond=$(((none + 1) * 16))
needs=$((load + beyond))
holds "$dosdoc" "It is $(commas "$size") bytes and loads in $(commas "$load")"
holds "$dosdoc" "With less than $(commas "$beyond") bytes beyond its load ($(commas "$needs") bytes of free conventional memory"
holds "$dostext" "VARNOXEL.EXE loads in $(commas "$load") bytes"
holds "$dostext" "$(commas "$needs") bytes of free conventional memory, and more for speed"
holds "$dostext" "with less than $(commas "$needs") bytes of free conventional memory"

# A list of names as the docs write it: "A, B and C".
listed() { # quote name...
	q=$1
	shift
	out=
	n=$#
	i=0
	for name in "$@"; do
		i=$((i + 1))
		if [ "$i" -eq 1 ]; then
			out="$q$name$q"
		elif [ "$i" -eq "$n" ]; then
			out="$out and $q$name$q"
		else
			out="$out, $q$name$q"
		fi
	done
	echo "$out"
}
names() { zipinfo -1 "$1" | sort; }

# VARNOX10.ZIP: flat.
set -- $(names "$dos/VARNOX10.ZIP")
holds "$readme" "\`VARNOX10.ZIP\` holds $(listed '`' "$@"), flat"
holds "$dostext" "VARNOX10.ZIP, which holds $(listed '' "$@"):"

# The FreeDOS package: its documents in DOC\VARNOXEL\, and every other
# file by its path.
set -- $(names "$dos/VARNOXEL.ZIP" | sed -n 's#^DOC/VARNOXEL/##p')
holds "$readme" "in \`DOC\\VARNOXEL\\\` $(listed '`' "$@"),"
holds "$dostext" "and $(listed '' "$@") in %DOSDIR%\\DOC\\VARNOXEL\\,"
for f in $(names "$dos/VARNOXEL.ZIP" | grep -v '^DOC/VARNOXEL/' | tr / '\\'); do
	holds "$readme" "\`$f\`"
	holds "$dostext" "%DOSDIR%\\$f"
done

# share/varnoxel/, as the install puts it with this DOS build.
stage=$scratch/stage
VARNOXEL_DOS_BUILD=$dos cmake --install "$build" --prefix "$stage" --component varnoxel >/dev/null
set -- $(cd "$stage/share/varnoxel" && ls)
holds "$readme" "\`/usr/share/varnoxel/\` holds $(listed '`' "$@")."
echo "release doc test: ok"
