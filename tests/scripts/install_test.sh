#!/bin/sh
# Installs the build into a staging directory and checks what lands there:
# the programs run, the manual pages and the changelog are compressed as
# Debian's policy asks and render without warnings, and the copyright file
# holds LICENSE's text. Then the uninstall takes it all away again, and only
# that. The install is of the component varnoxel, as the package's is, so
# that the build's install_manifest.txt stays the record of the user's own
# install. A cross build's programs run in the emulator that
# VARNOXEL_EMULATOR names.
set -eu
build=$1 top=$2
emu=${VARNOXEL_EMULATOR:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

# The user's install's record: what the uninstall target reads.
record() {
	for f in install_manifest.txt install_dirs.txt; do
		if [ -e "$build/$f" ]; then cksum <"$build/$f"; else echo "no $f"; fi
	done
}
recorded=$(record)

# A prefix that holds something already: a program of its own in bin/ and
# an empty share/man/man1/, which the uninstall must leave.
stage=$scratch/usr
mkdir -p "$stage/bin" "$stage/share/man/man1"
echo other >"$stage/bin/other"
layout() { (cd "$stage" && find . | sort); }
before=$(layout)
cmake --install "$build" --prefix "$stage" --component varnoxel >/dev/null

pages="varnoxel.1 varnoxel-preview.1 varnoxel-host.1 varnoxel-night.1"
for f in bin/varnoxel bin/varnoxel-host bin/varnoxel-preview bin/varnoxel-night \
	share/doc/varnoxel/copyright share/doc/varnoxel/changelog.gz; do
	[ -f "$stage/$f" ] || fail "missing $f"
done
for f in bin/varnoxel bin/varnoxel-host bin/varnoxel-preview bin/varnoxel-night; do
	[ -x "$stage/$f" ] || fail "$f is not executable"
done

# gzip -9n: no name, no time stamp, maximum compression (the header's
# flags, time and extra flags), so that two builds give the same bytes.
for gz in share/doc/varnoxel/changelog.gz $(for p in $pages; do echo share/man/man1/$p.gz; done); do
	[ -f "$stage/$gz" ] || fail "missing $gz"
	header=$(od -An -tx1 -N9 "$stage/$gz" | tr -d ' \n')
	[ "$header" = 1f8b08000000000002 ] || fail "$gz is not made by gzip -9n (header $header)"
done
grep -q '^License: Expat$' "$stage/share/doc/varnoxel/copyright" || fail "no licence in the copyright file"
# The licence's text is LICENSE's, from the line after its copyright line:
# indented by one blank, and an empty line as " .".
sed -n '/^License: Expat$/,/^$/p' "$stage/share/doc/varnoxel/copyright" | sed '1d; /^$/d; s/^ //; s/^\.$//' >"$scratch/licence"
sed '1,/^Copyright/d' "$top/LICENSE" | sed '1{/^$/d}' | cmp -s - "$scratch/licence" ||
	fail "the copyright file's licence text is not LICENSE's"

status=0
$emu "$stage/bin/varnoxel" >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] || fail "varnoxel without arguments exited $status, not 1"
grep -q '^\*\*\* syntax : varnoxel.exe <node> \[outbull\] \[download.dat+path\]' "$scratch/err" ||
	fail "no usage message"

$emu "$stage/bin/varnoxel-host" generate "$scratch/dl" 100 10
$emu "$stage/bin/varnoxel" 1 "" "$scratch/dl" 2>/dev/null | $emu "$stage/bin/varnoxel-preview" >"$scratch/screen"
grep -q 'gets\.' "$scratch/screen" || fail "no bulletin through the preview"

rendered=false
if command -v groff >/dev/null; then
	for p in $pages; do
		warnings=$(gzip -dc "$stage/share/man/man1/$p.gz" | groff -ww -z -man 2>&1)
		[ -z "$warnings" ] || fail "$p: $warnings"
	done
	rendered=true
fi

# Installed twice, as an update over an install is: the uninstall still
# takes away the directories the first one made.
cmake --install "$build" --prefix "$stage" --component varnoxel >/dev/null
cmake -DCMAKE_INSTALL_COMPONENT=varnoxel -P "$build/cmake_uninstall.cmake" >/dev/null
after=$(layout)
[ "$after" = "$before" ] || fail "after the uninstall the prefix holds $(echo "$after" | tr '\n' ' '), not $(echo "$before" | tr '\n' ' ')"
[ "$(cat "$stage/bin/other")" = other ] || fail "the uninstall changed bin/other"
[ "$(record)" = "$recorded" ] || fail "the install changed the build's install_manifest.txt or install_dirs.txt"

if ! $rendered; then
	# Status 77: CTest reports the test as skipped.
	echo "install test: no groff: the manual pages' rendering was not checked (the rest was)"
	exit 77
fi
echo "install test: ok"
