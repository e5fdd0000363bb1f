#!/bin/sh
# The fuzz targets keep what they find. A log cut short stops the program
# with 100 at its read, as it must: the fuzzer goes on past such an input,
# saves nothing and ends well. A stop that a target does not expect is a
# finding: made strict (VARNOXEL_FUZZ_STRICT), the same input must leave
# its bytes as a crash artifact, and the replay of that file must stop the
# same way.
# Usage: fuzz_test.sh FUZZ_LOG REPLAY_LOG SCRATCH
set -u
fuzz=$1 replay=$2 base=$3
fail() { echo "fuzz test: $*" >&2; exit 1; }
work=$(mktemp -d "$base/keep-XXXXXX") || fail "no scratch directory in $base"
trap 'rm -rf "$work"' EXIT
# The targets' scratch directories too, those of the runs that abort.
VARNOXEL_FUZZ_SCRATCH=$work
export VARNOXEL_FUZZ_SCRATCH
mkdir "$work/corpus" "$work/found" "$work/one" "$work/strict"

# Three whole records with a cut one behind them, and a whole log.
rec() { { printf '\005%s' "$1"; head -c 146 /dev/zero; } | head -c 151; }
{ rec A.ZIP; rec B.ZIP; rec A.ZIP; head -c 100 /dev/zero; } >"$work/corpus/cut"
{ rec A.ZIP; rec B.ZIP; } >"$work/corpus/whole"
[ "$(wc -c <"$work/corpus/cut")" -eq 553 ] || fail "the cut log is $(wc -c <"$work/corpus/cut") bytes"

# Expected stops: the fuzzer runs on and keeps nothing.
"$fuzz" -runs=500 -seed=1 -max_len=1000 -artifact_prefix="$work/found/" "$work/corpus" \
	>"$work/log" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "fuzzing past a cut log ended with $status: $(tail -5 "$work/log")"
grep -q '^Done 500 runs' "$work/log" || fail "the fuzzer did not run on: $(tail -5 "$work/log")"
[ -z "$(ls "$work/found")" ] || fail "an expected stop was kept: $(ls "$work/found")"
"$replay" "$work/corpus/cut" >/dev/null 2>"$work/err" || fail "the replay of a cut log failed: $(cat "$work/err")"

# A finding: the input is kept, byte for byte, and its replay stops again.
# (The fuzzer keeps what it finds in a corpus; an input given by name is
# one it has already.)
want='fuzz target: an unexpected fatal stop: Runtime error 100 at 0002:0003.'
cp "$work/corpus/cut" "$work/one/"
VARNOXEL_FUZZ_STRICT=1 "$fuzz" -runs=10 -artifact_prefix="$work/strict/" "$work/one" >"$work/log" 2>&1
status=$?
[ "$status" -ne 0 ] || fail "a strict run of a cut log ended well"
grep -qF "$want" "$work/log" || fail "the strict run did not report the stop: $(tail -5 "$work/log")"
set -- "$work"/strict/crash-*
[ $# -eq 1 ] && [ -f "$1" ] || fail "the strict run kept no input: $(ls "$work/strict")"
cmp -s "$1" "$work/one/cut" || fail "the kept input is not the one that stopped"
# (The shell's own word on the abort goes to its standard error, not the file.)
(VARNOXEL_FUZZ_STRICT=1 "$replay" "$1" >/dev/null 2>"$work/err") 2>/dev/null
status=$?
[ "$status" -eq 134 ] || fail "the replay of the kept input ended with $status"
# The runtime error line, as the program writes it, ends in CR LF.
printf '%s\r\n' "$want" | cmp -s - "$work/err" || fail "the replay said: $(cat "$work/err")"
echo "fuzz test: ok"
