#!/bin/sh
# Makes the binary package with cpack, as a tarball (the Debian package's
# install, without dpkg), into a scratch directory, and checks what it
# holds of the DOS program, which cpack builds itself where clang is on
# PATH:
#   nodos  clang is not on PATH: the package leaves out share/varnoxel
#          and cpack says so in one line;
#   dos    clang is: the package holds VARNOXEL.EXE as the DOS build made
#          it and README.TXT beside it in CR LF, and varnoxel(1) names both,
#          with the host's build flags in the environment too.
# Either way the build's install_manifest.txt, the record of the user's
# own install, stays as it was.
#
#   package_test.sh BUILD CPACK SOURCE nodos|dos
set -eu
build=$1 cpack=$2 top=$3 mode=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }
skip() { echo "package test: skipped: $*"; exit 77; }

record() {
	for f in install_manifest.txt install_dirs.txt; do
		if [ -e "$build/$f" ]; then cksum <"$build/$f"; else echo "no $f"; fi
	done
}
recorded=$(record)

mkdir "$scratch/dos" "$scratch/nothing"
package() {
	env VARNOXEL_DOS_BUILD="$scratch/dos" "$@" "$cpack" -G TGZ --config "$build/CPackConfig.cmake" \
		-B "$scratch/out" >"$scratch/log" 2>&1 || fail "cpack failed: $(cat "$scratch/log")"
	tar tzf "$scratch"/out/varnoxel-*.tar.gz | sed 's|^[^/]*/||' >"$scratch/list"
}

case $mode in
nodos)
	package PATH="$scratch/nothing"
	! grep -q '^share/varnoxel' "$scratch/list" || fail "without clang the package holds $(grep '^share/varnoxel' "$scratch/list")"
	said=$(grep 'VARNOXEL\.EXE' "$scratch/log" || true)
	[ "$(echo "$said" | grep -c .)" -eq 1 ] || fail "cpack does not say in one line that VARNOXEL.EXE is left out: $(cat "$scratch/log")"
	echo "$said" | grep -q 'share/varnoxel' || fail "cpack does not say what is left out: $said"
	;;
dos)
	command -v clang++ >/dev/null || skip "no clang++ on PATH to build VARNOXEL.EXE (apt-get install clang)"
	# With the host's build flags in the environment, as a Debian
	# package's build has them: the DOS build leaves them out.
	package CXXFLAGS="-O2 -fstack-protector-strong -D_FORTIFY_SOURCE=2" LDFLAGS="-Wl,-z,relro -Wl,-z,now"
	[ "$(grep '^share/varnoxel/.' "$scratch/list" | sort)" = "$(printf 'share/varnoxel/EVENT.BAT\nshare/varnoxel/README.TXT\nshare/varnoxel/VARNOXEL.EXE')" ] ||
		fail "share/varnoxel holds: $(grep '^share/varnoxel/.' "$scratch/list" | tr '\n' ' ')"
	mkdir "$scratch/x"
	tar xzf "$scratch"/out/varnoxel-*.tar.gz -C "$scratch/x"
	got=$(echo "$scratch"/x/varnoxel-*/share/varnoxel)
	[ "$(head -c 2 "$got/VARNOXEL.EXE")" = MZ ] || fail "VARNOXEL.EXE is not an MZ program"
	cmp -s "$got/VARNOXEL.EXE" "$scratch/dos/VARNOXEL.EXE" || fail "VARNOXEL.EXE is not the DOS build's"
	cr=$(printf '\r')
	[ "$(grep -c "$cr\$" "$got/README.TXT")" -eq "$(wc -l <"$top/doc/README.TXT")" ] ||
		fail "README.TXT is not doc/README.TXT in CR LF"
	sed "s/$cr\$//" "$got/README.TXT" | cmp -s - "$top/doc/README.TXT" || fail "README.TXT is not doc/README.TXT"
	cmp -s "$got/EVENT.BAT" "$top/doc/EVENT.BAT" || fail "EVENT.BAT is not doc/EVENT.BAT"
	for f in VARNOXEL.EXE README.TXT EVENT.BAT; do
		grep -q "share/varnoxel/$f" "$top/doc/varnoxel.1" || fail "varnoxel(1) does not name share/varnoxel/$f"
	done
	;;
*)
	fail "no mode $mode"
	;;
esac
[ "$(record)" = "$recorded" ] || fail "cpack changed the build's install_manifest.txt or install_dirs.txt"
echo "package test: ok"
