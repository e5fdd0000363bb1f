#!/bin/sh
# The quick start's sample/run.sh, with a build directory of its own: it
# builds only the programs it runs, shows the build's progress on standard
# error, and shows the sample board's bulletin, as the board's bytes on a
# pipe and through varnoxel-preview on a terminal (script(1) gives it one).
# Skips (77) when a second argument gives a reason.
set -eu
top=$1
if [ -n "${2:-}" ]; then
	echo "sample test: skipped: $2"
	exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "sample test: $*" >&2; exit 1; }
export BUILD="$scratch/build" CMAKE_BUILD_PARALLEL_LEVEL=4

sh "$top/sample/run.sh" >"$scratch/out" 2>"$scratch/err" </dev/null || fail "exited $?: $(cat "$scratch/err")"
grep -q 'Built target varnoxel$' "$scratch/err" || fail "no build progress on standard error: $(cat "$scratch/err")"
for f in varnoxel varnoxel-host; do
	[ -x "$BUILD/$f" ] || fail "no $f built"
done
for f in varnoxel-preview tests/unit_tests tests/e2e_tests tests/attacks_tests tests/records_tests tests/dos_tests peak varnoxel-variant; do
	[ ! -e "$BUILD/$f" ] || fail "it built $f, which it does not run"
done
cr=$(printf '\r')
[ "$(grep -c "$cr\$" "$scratch/out")" -eq 19 ] && [ "$(wc -l <"$scratch/out")" -eq 19 ] ||
	fail "standard output is not the 19-line bulletin: $(cat "$scratch/out")"
[ "$(head -c 4 "$scratch/out")" = @CLS ] || fail "the bulletin does not start with the board's @CLS"
grep -q 'DOOM19S\.ZIP @X03   -@X05   11@X03 gets\.' "$scratch/out" || fail "the sample's first rank is not in the bulletin"
grep -q 'creating bulletin' "$scratch/err" || fail "no console messages on standard error"

script -qec "sh '$top/sample/run.sh'" /dev/null >"$scratch/tty" 2>&1 </dev/null ||
	fail "exited $? on a terminal: $(cat "$scratch/tty")"
[ -x "$BUILD/varnoxel-preview" ] || fail "no varnoxel-preview built for the terminal"
! grep -q '@X' "$scratch/tty" || fail "the terminal shows the bulletin's @X codes, not its colours"
esc=$(printf '\033')
grep -q "${esc}\\[[0-9;]*mDOOM19S\\.ZIP" "$scratch/tty" || fail "the terminal shows no coloured bulletin: $(cat -v "$scratch/tty")"
echo "sample test: ok"
