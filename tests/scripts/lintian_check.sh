#!/bin/sh
# lintian -I on dpkg-buildpackage's packages finds nothing but what is
# expected, and fails on any other tag, informational ones too:
#   initial-upload-closes-no-bugs (W), where lintian gives it: Debian
#     wants a package's first upload to close the bug that announced it,
#     and this package is not in Debian's archive;
#   package-contains-documentation-outside-usr-share-doc (I) for
#     usr/share/varnoxel/README.TXT, which stays beside VARNOXEL.EXE so
#     that the two are copied onto the board's drive together.
# The hardening flags are all there (debian/rules): hardening-no-bindnow,
# hardening-no-fortify-functions and binary-has-unneeded-section are not
# expected; debian/varnoxel.lintian-overrides says why lintian's test for
# fortified functions does not hold for usr/bin/varnoxel.
#
#   lintian_check.sh DEB...
set -eu
command -v lintian >/dev/null || { echo "lintian check: no lintian (apt-get install lintian)" >&2; exit 1; }
found=$(lintian -I --tag-display-limit 0 "$@" 2>&1 | grep -v '^running with root privileges' || true)
printf '%s\n' "$found"
unexpected=$(printf '%s\n' "$found" | grep . |
	grep -vxE '[A-Z]: varnoxel[^:]*: (initial-upload-closes-no-bugs( \[[^]]*\])?|package-contains-documentation-outside-usr-share-doc \[usr/share/varnoxel/README\.TXT\])' || true)
if [ -n "$unexpected" ]; then
	echo "lintian check: unexpected tags:" >&2
	printf '%s\n' "$unexpected" >&2
	exit 1
fi
echo "lintian check: ok"
