#!/bin/sh
# Two builds of the same source give the same bytes: the Debian package
# that dpkg-buildpackage makes, and the release ZIPs of the DOS and the
# Windows builds. The tree is copied to two places, and each copy is built
# with its own path, time zone, locale, umask, number of jobs and home,
# kernel release and host name where the machine allows; the second starts
# later, and SOURCE_DATE_EPOCH is left for
# dpkg-buildpackage to take from debian/changelog, as Debian's builds do.
# A part whose tools are missing is left out and says so; with none left it
# skips. The builds run without the test suite (nocheck), which puts
# nothing in the package.
#
#   reproducible_test.sh SOURCE
set -eu
top=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "reproducible test: $*" >&2; exit 1; }
say() { echo "reproducible test: $*"; }

# The tree as a checkout has it, without what builds leave in it.
a=$scratch/a/varnoxel
b=$scratch/other/and/longer/path/v-src
mkdir -p "$a" "$b" "$scratch/home-a" "$scratch/home-b"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
	(cd "$top" && git ls-files -c -o --exclude-standard -z | xargs -0 tar cf "$scratch/tree.tar")
else
	(cd "$top" && tar cf "$scratch/tree.tar" --exclude='./build*' --exclude='./obj-*' .)
fi
tar xf "$scratch/tree.tar" -C "$a"
tar xf "$scratch/tree.tar" -C "$b"

# The second build's system differs too where this machine lets it: the
# kernel's release as uname gives it (setarch), and the host's name (a UTS
# namespace of its own, for root).
other=
if setarch "$(uname -m)" --uname-2.6 true 2>/dev/null; then
	other="setarch $(uname -m) --uname-2.6"
else
	say "no setarch: both builds see the same kernel release"
fi
if unshare --uts true 2>/dev/null; then
	other="$other unshare --uts sh -c 'hostname varnoxel-second-build && exec \"\$@\"' -"
else
	say "no UTS namespace (not root): both builds see the same host name"
fi

# varied DIR CMD...: CMD in DIR, as the first or the second build.
varied() {
	dir=$1
	shift
	if [ "$dir" = "$a" ]; then
		(cd "$dir" && umask 022 && env -u SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C LANG=C HOME="$scratch/home-a" \
			DEB_BUILD_OPTIONS="nocheck parallel=6" "$@")
	else
		(cd "$dir" && umask 077 && eval "env -u SOURCE_DATE_EPOCH TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 \
			HOME=\"\$scratch/home-b\" DEB_BUILD_OPTIONS='nocheck parallel=3' $other \"\$@\"")
	fi
}

# same A B: the two files' bytes, or what differs between them.
same() {
	cmp "$1" "$2" >"$scratch/cmp" 2>&1 && return 0
	echo "$(cat "$scratch/cmp")" >&2
	return 1
}

parts=0
if command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null; then
	for dir in "$a" "$b"; do
		varied "$dir" dpkg-buildpackage -us -uc -b >"$dir.log" 2>&1 ||
			{ tail -n 40 "$dir.log" >&2; fail "dpkg-buildpackage failed in $dir"; }
	done
	for deb in $(cd "$scratch/a" && ls *.deb); do
		[ -f "$(dirname "$b")/$deb" ] || fail "the second build made no $deb"
		if ! same "$scratch/a/$deb" "$(dirname "$b")/$deb"; then
			mkdir "$scratch/x" "$scratch/y"
			dpkg-deb -R "$scratch/a/$deb" "$scratch/x"
			dpkg-deb -R "$(dirname "$b")/$deb" "$scratch/y"
			diff -r "$scratch/x" "$scratch/y" >&2 || true
			fail "$deb differs between the two builds"
		fi
		say "$deb: the same bytes"
	done
	parts=$((parts + 1))
else
	say "no dpkg-buildpackage and debhelper: the Debian package is left out (apt-get install dpkg-dev debhelper)"
fi

# zips PRESET ZIP...: the preset's build and its zip target in each copy.
zips() {
	preset=$1
	shift
	for dir in "$a" "$b"; do
		varied "$dir" sh -c "cmake --preset $preset && cmake --build --preset $preset --target zip --parallel 4" \
			>"$dir.$preset.log" 2>&1 || { tail -n 40 "$dir.$preset.log" >&2; fail "the $preset build failed in $dir"; }
	done
	for zip in "$@"; do
		same "$a/build-$preset/$zip" "$b/build-$preset/$zip" || fail "$zip differs between the two builds"
		say "$zip: the same bytes"
	done
	parts=$((parts + 1))
}
if ! command -v zip >/dev/null; then
	say "no zip: the release ZIPs are left out (apt-get install zip)"
else
	if command -v clang++ >/dev/null; then
		zips dos VARNOX10.ZIP VARNOXEL.ZIP
	else
		say "no clang++: the DOS ZIPs are left out (apt-get install clang)"
	fi
	if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
		zips windows varnoxel-1.0-win64.zip
	else
		say "no mingw-w64: the Windows ZIP is left out (apt-get install mingw-w64)"
	fi
fi

if [ "$parts" -eq 0 ]; then
	echo "reproducible test: skipped: nothing to build"
	exit 77
fi
echo "reproducible test: ok"
