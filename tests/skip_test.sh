#!/bin/sh
# The DOSBox suite, where it cannot run, is reported by CTest as skipped,
# not as passed, and with VARNOXEL_REQUIRE_DOS=1 as failed. The suite's
# own CTest entry (its command and properties) runs from a scratch
# directory, so that this CTest run leaves the build's logs alone.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "skip test: $*" >&2; exit 1; }

grep -F '([=[dos]=] ' "$build/tests/CTestTestfile.cmake" >"$scratch/CTestTestfile.cmake" ||
	fail "no dos test in $build/tests/CTestTestfile.cmake"
mkdir "$scratch/none"
suite() {
	env -u VARNOXEL_REQUIRE_DOS VARNOXEL_DOS_BUILD="$scratch/none" "$@" \
		ctest --test-dir "$scratch" --verbose >"$scratch/log" 2>&1
}

status=0
suite || status=$?
[ "$status" -eq 0 ] || fail "ctest exited $status without the DOS build: $(cat "$scratch/log")"
grep -q 'dos .*\*\*\*Skipped' "$scratch/log" || fail "the suite is not reported as skipped: $(cat "$scratch/log")"
grep -q 'no VARNOXEL.EXE\|no RUNCASE.EXE\|no PROBE.EXE\|no dosbox' "$scratch/log" ||
	fail "the skip does not say why: $(cat "$scratch/log")"

status=0
suite VARNOXEL_REQUIRE_DOS=1 || status=$?
[ "$status" -ne 0 ] || fail "ctest passed with VARNOXEL_REQUIRE_DOS=1 and no DOS build"
grep -q 'dos .*\*\*\*Failed' "$scratch/log" || fail "the required suite is not reported as failed: $(cat "$scratch/log")"
echo "skip test: ok"
