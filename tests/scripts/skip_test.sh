#!/bin/sh
# A DOS suite, where it cannot run, is reported by CTest as skipped, not as
# passed, and with its VARNOXEL_REQUIRE_ variable set to 1 as failed: the
# DOSBox suite (dos) without the DOS build, the FreeDOS suite (freedos)
# without the FreeDOS files. The suite's own CTest entry (its command and
# properties) runs from a scratch directory, so that this CTest run leaves
# the build's logs alone.
set -eu
build=$1
suite=${2:-dos}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "skip test ($suite): $*" >&2; exit 1; }

case $suite in
dos) require=VARNOXEL_REQUIRE_DOS missing="VARNOXEL_DOS_BUILD=$scratch/none"
	why='no VARNOXEL.EXE\|no RUNCASE.EXE\|no PROBE.EXE\|no dosbox' ;;
freedos) require=VARNOXEL_REQUIRE_FREEDOS missing="VARNOXEL_FREEDOS_DIR=$scratch/none"
	why='no KERNEL.SYS\|no qemu-system-i386\|no mformat\|no VARNOXEL.EXE\|no RUNCASE.EXE' ;;
*) fail "no such suite" ;;
esac

grep -F "([=[$suite]=] " "$build/tests/CTestTestfile.cmake" >"$scratch/CTestTestfile.cmake" ||
	fail "no $suite test in $build/tests/CTestTestfile.cmake"
mkdir "$scratch/none"
run() {
	env -u "$require" "$missing" "$@" \
		ctest --test-dir "$scratch" --verbose >"$scratch/log" 2>&1
}

status=0
run || status=$?
[ "$status" -eq 0 ] || fail "ctest exited $status without what it needs: $(cat "$scratch/log")"
grep -q "$suite .*\*\*\*Skipped" "$scratch/log" || fail "the suite is not reported as skipped: $(cat "$scratch/log")"
grep -q "$why" "$scratch/log" || fail "the skip does not say why: $(cat "$scratch/log")"

status=0
run "$require=1" || status=$?
[ "$status" -ne 0 ] || fail "ctest passed with $require=1 and without what it needs"
grep -q "$suite .*\*\*\*Failed" "$scratch/log" || fail "the required suite is not reported as failed: $(cat "$scratch/log")"
echo "skip test ($suite): ok"
