#!/bin/sh
# Installs the build into a staging directory and checks what lands there:
# the programs run, and the manual pages render without warnings.
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null

fail() { echo "install test: $*" >&2; exit 1; }

for f in bin/varnoxel bin/varnoxel-host bin/varnoxel-preview \
	share/man/man1/varnoxel.1 share/man/man1/varnoxel-preview.1 share/man/man1/varnoxel-host.1; do
	[ -f "$stage/$f" ] || fail "missing $f"
done
[ -x "$stage/bin/varnoxel" ] || fail "varnoxel is not executable"

status=0
"$stage/bin/varnoxel" >"$stage/out" 2>"$stage/err" || status=$?
[ "$status" -eq 1 ] || fail "varnoxel without arguments exited $status, not 1"
grep -q '^\*\*\* syntax : varnoxel.exe <node> \[outbull\] \[download.dat+path\]' "$stage/err" ||
	fail "no usage message"

"$stage/bin/varnoxel-host" generate "$stage/dl" 100 10
"$stage/bin/varnoxel" 1 "" "$stage/dl" 2>/dev/null | "$stage/bin/varnoxel-preview" >"$stage/screen"
grep -q 'gets\.' "$stage/screen" || fail "no bulletin through the preview"

if command -v groff >/dev/null; then
	for page in "$stage"/share/man/man1/*.1; do
		warnings=$(groff -ww -z -man "$page" 2>&1)
		[ -z "$warnings" ] || fail "$page: $warnings"
	done
fi
echo "install test: ok"
