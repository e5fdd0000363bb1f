#!/bin/sh
# Installs the build into a staging directory and checks what lands there:
# the programs run, the manual pages and the changelog are compressed as
# Debian's policy asks and render without warnings, and the copyright file
# holds the licence.
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null

fail() { echo "install test: $*" >&2; exit 1; }

pages="varnoxel.1 varnoxel-preview.1 varnoxel-host.1"
for f in bin/varnoxel bin/varnoxel-host bin/varnoxel-preview \
	share/doc/varnoxel/copyright share/doc/varnoxel/changelog.Debian.gz; do
	[ -f "$stage/$f" ] || fail "missing $f"
done
for f in bin/varnoxel bin/varnoxel-host bin/varnoxel-preview; do
	[ -x "$stage/$f" ] || fail "$f is not executable"
done

# gzip -9n: no name, no time stamp, maximum compression (the header's
# flags, time and extra flags), so that two builds give the same bytes.
for gz in share/doc/varnoxel/changelog.Debian.gz $(for p in $pages; do echo share/man/man1/$p.gz; done); do
	[ -f "$stage/$gz" ] || fail "missing $gz"
	header=$(od -An -tx1 -N9 "$stage/$gz" | tr -d ' \n')
	[ "$header" = 1f8b08000000000002 ] || fail "$gz is not made by gzip -9n (header $header)"
done
grep -q '^License: Expat$' "$stage/share/doc/varnoxel/copyright" || fail "no licence in the copyright file"
grep -q '^ THE SOFTWARE IS PROVIDED "AS IS"' "$stage/share/doc/varnoxel/copyright" ||
	fail "the copyright file lacks the licence text"

status=0
"$stage/bin/varnoxel" >"$stage/out" 2>"$stage/err" || status=$?
[ "$status" -eq 1 ] || fail "varnoxel without arguments exited $status, not 1"
grep -q '^\*\*\* syntax : varnoxel.exe <node> \[outbull\] \[download.dat+path\]' "$stage/err" ||
	fail "no usage message"

"$stage/bin/varnoxel-host" generate "$stage/dl" 100 10
"$stage/bin/varnoxel" 1 "" "$stage/dl" 2>/dev/null | "$stage/bin/varnoxel-preview" >"$stage/screen"
grep -q 'gets\.' "$stage/screen" || fail "no bulletin through the preview"

if ! command -v groff >/dev/null; then
	# Status 77: CTest reports the test as skipped.
	echo "install test: no groff: the manual pages' rendering was not checked (the rest was)"
	exit 77
fi
for p in $pages; do
	warnings=$(gzip -dc "$stage/share/man/man1/$p.gz" | groff -ww -z -man 2>&1)
	[ -z "$warnings" ] || fail "$p: $warnings"
done
echo "install test: ok"
