#!/bin/sh
# The FreeDOS package, VARNOXEL.ZIP of the DOS build (cmake --build
# --preset dos --target zip, which the test runs first), unpacked as FDNPKG unpacks it: exactly the
# files FreeDOS's layout has, every name 8.3 in capitals, every file
# deflated where Deflate makes it smaller; the program the DOS build made;
# the documents in DOS's CR LF; the sources, without the build trees; and
# the LSM with its fields in order, each with a value, in CR LF, that
# say what debian/control and debian/changelog say. The event batch is
# expected where the tree has doc/EVENT.BAT. It skips, with the reason,
# without the ZIP or Info-ZIP's unzip, and fails then with
# VARNOXEL_REQUIRE_DOS=1.
#
#   freedos_test.sh DOS_BUILD SOURCE
set -eu
dos=${VARNOXEL_DOS_BUILD:-$1} top=$2
zip=$dos/VARNOXEL.ZIP
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "freedos test: $*" >&2; exit 1; }
skip() {
	[ -z "${VARNOXEL_REQUIRE_DOS:-}" ] || fail "required, but $*"
	echo "freedos test: skipped: $*"
	exit 77
}
command -v unzip >/dev/null && command -v zipinfo >/dev/null ||
	skip "no unzip and zipinfo to unpack VARNOXEL.ZIP (apt-get install unzip)"
. "$(dirname "$0")/current_zips.sh"
current_zips "$dos" "$top" "$scratch"
[ -f "$zip" ] || skip "no VARNOXEL.ZIP in $dos (cmake --preset dos && cmake --build --preset dos --target zip makes it)"
cr=$(printf '\r')

# The layout.
expected="APPINFO/VARNOXEL.LSM
BIN/VARNOXEL.EXE
DOC/VARNOXEL/LICENSE.TXT
DOC/VARNOXEL/README.TXT
SOURCE/VARNOXEL/SOURCES.ZIP"
[ -f "$top/doc/EVENT.BAT" ] && expected="$expected
DOC/VARNOXEL/EVENT.BAT"
expected=$(echo "$expected" | LC_ALL=C sort)
got=$(zipinfo -1 "$zip" | LC_ALL=C sort)
[ "$got" = "$expected" ] || fail "VARNOXEL.ZIP holds $(echo $got), not $(echo $expected)"
for path in $got; do
	echo "$path" | tr '/' '\n' | grep -qvxE '[A-Z0-9_~!#$%&()^-]{1,8}(\.[A-Z0-9_~!#$%&()^-]{1,3})?' &&
		fail "$path is not a path of 8.3 names in capitals"
done
# zipinfo's sixth column is the method: defX, defN, defF or defS for
# Deflate, stor for a file kept as it is, which zip does only where Deflate
# would not make it smaller (gzip's Deflate, without its 18 bytes of header
# and trailer, is the measure).
methods=$(zipinfo -s "$zip" | awk 'NF >= 9 && $1 ~ /^-/ { print $6, $4, $NF }')
[ -n "$methods" ] || fail "zipinfo lists no files of VARNOXEL.ZIP"
echo "$methods" | while read -r method size path; do
	case $method in
	def?) ;;
	stor)
		deflated=$(($(unzip -p "$zip" "$path" | gzip -9n | wc -c) - 18))
		[ "$deflated" -ge "$size" ] || fail "$path is stored, not deflated to $deflated bytes"
		;;
	*) fail "$path is packed by $method, not Deflate" ;;
	esac
done

# The files.
(cd "$scratch" && unzip -q "$zip") || fail "unzip failed on VARNOXEL.ZIP"
cmp -s "$scratch/BIN/VARNOXEL.EXE" "$dos/VARNOXEL.EXE" || fail "BIN/VARNOXEL.EXE is not the DOS build's VARNOXEL.EXE"
[ "$(head -c 2 "$scratch/BIN/VARNOXEL.EXE")" = MZ ] || fail "BIN/VARNOXEL.EXE is not an MZ program"
crlf() {
	[ "$(grep -c "$cr\$" "$1")" -eq "$(wc -l <"$1")" ] && [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ]
}
same() {
	crlf "$scratch/$1" || fail "$1 is not CR LF text"
	sed "s/$cr\$//" "$scratch/$1" >"$scratch/lf"
	sed "s/$cr\$//" "$top/$2" | cmp -s - "$scratch/lf" || fail "$1 is not $2"
}
same DOC/VARNOXEL/README.TXT doc/README.TXT
same DOC/VARNOXEL/LICENSE.TXT LICENSE
[ -f "$top/doc/EVENT.BAT" ] && same DOC/VARNOXEL/EVENT.BAT doc/EVENT.BAT

# The sources, under their own names: the tree's files, without its build
# trees and what else the source release leaves out.
sources=$scratch/SOURCE/VARNOXEL/SOURCES.ZIP
names=$(zipinfo -1 "$sources") || fail "SOURCES.ZIP is no ZIP"
for f in CMakeLists.txt LICENSE debian/control debian/rules run/main.cpp tests/scripts/freedos_test.sh; do
	echo "$names" | grep -qxF "$f" || fail "SOURCES.ZIP lacks $f"
done
unzip -p "$sources" LICENSE | cmp -s - "$top/LICENSE" || fail "SOURCES.ZIP's LICENSE is not the tree's"
left=$(echo "$names" | grep -E '^(\.git|build[^/]*|obj-[^/]*)/|^debian/(build-dos|varnoxel|\.debhelper)/|^varnoxel\.' || true)
[ -z "$left" ] || fail "SOURCES.ZIP holds what the source release leaves out: $(echo $left | cut -c 1-200)"

# The LSM: its fields in this order, one a line, each with a value.
lsm=$scratch/APPINFO/VARNOXEL.LSM
crlf "$lsm" || fail "VARNOXEL.LSM is not CR LF text"
sed "s/$cr\$//" "$lsm" >"$scratch/lsm"
fields=$(sed -n 's/^\([A-Za-z0-9-]*\):.*/\1/p; s/^\(Begin3\|End\)$/\1/p' "$scratch/lsm" | tr '\n' ' ')
[ "$fields" = "Begin3 Title Version Entered-date Description Keywords Author Maintained-by Primary-site Platforms Copying-policy End " ] ||
	fail "VARNOXEL.LSM's fields are: $fields"
[ "$(wc -l <"$scratch/lsm")" -eq 12 ] || fail "VARNOXEL.LSM has lines that are no field: $(cat "$scratch/lsm")"
empty=$(grep -E '^[A-Za-z-]+: *$' "$scratch/lsm" || true)
[ -z "$empty" ] || fail "VARNOXEL.LSM has fields without a value: $empty"
value() { sed -n "s/^$1: *//p" "$scratch/lsm"; }
[ "$(value Title)" = varnoxel ] || fail "the LSM's Title is $(value Title)"
version=$(sed -n '1s/^varnoxel (\([^)]*\)).*/\1/p' "$top/debian/changelog")
[ "$(value Version)" = "$version" ] || fail "the LSM's Version is $(value Version), debian/changelog's $version"
dated=$(sed -n 's/^ -- .*  \(.*\)$/\1/p' "$top/debian/changelog" | head -n 1)
day=$(date -u -d "$dated" +%Y-%m-%d)
[ "$(value Entered-date)" = "$day" ] || fail "the LSM's Entered-date is $(value Entered-date), debian/changelog's $day"
maintainer=$(sed -n 's/^Maintainer: //p' "$top/debian/control")
for f in Author Maintained-by; do
	[ "$(value $f)" = "$maintainer" ] || fail "the LSM's $f is $(value $f), not debian/control's $maintainer"
done
summary=$(sed -n 's/^Description: //p' "$top/debian/control")
[ "$(value Description)" = "$summary" ] || fail "the LSM's Description is $(value Description), not $summary"
echo "freedos test: ok"
