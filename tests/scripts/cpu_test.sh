#!/bin/sh
# The lookup's dispatch on processors with and without what its faster
# form needs, emulated by qemu-x86_64-static: a qemu64 (SSE3, no SSE4.1)
# and a Nehalem (SSE4.2). A form the processor lacks dies there with
# SIGILL, where this machine would run it. The kernels' tests, the
# dispatch's among them, run in the emulator. On both processors, so do
# the programs that the end-to-end tests start, those of a run and of the
# lookup of the data directory, and the attacks' run over a million
# records. The other tests start many more runs, each in an emulator of
# its own, and run no form that these do not.
#
# Skips (77) without qemu-x86_64-static, and fails then with
# VARNOXEL_REQUIRE_QEMU=1; skips too when a fourth argument gives a reason.
set -eu
unit=$1
e2e=$2
attacks=$3
if [ -n "${4:-}" ]; then
	echo "skipped: $4"
	exit 77
fi

qemu=$(command -v qemu-x86_64-static || true)
if [ -z "$qemu" ]; then
	if [ "${VARNOXEL_REQUIRE_QEMU:-}" = 1 ]; then
		echo "no qemu-x86_64-static, and VARNOXEL_REQUIRE_QEMU=1" >&2
		exit 1
	fi
	echo "skipped: no qemu-x86_64-static (install Debian's qemu-user-static)"
	exit 77
fi

# The programs must start in the emulator, or none of this tests anything.
if VARNOXEL_EMULATOR=/bin/false "$e2e" --gtest_filter='Run.CompleteRun*' >/dev/null 2>&1; then
	echo "the end-to-end tests ran their programs outside VARNOXEL_EMULATOR" >&2
	exit 1
fi

status=0
# A processor, what it has of SSE4.1, and whether the end-to-end tests run
# on it too.
on() {
	echo "== -cpu $1"
	VARNOXEL_CPU_HAS=$2 "$qemu" -cpu "$1" "$unit" --gtest_filter='Kernels.*' \
		--gtest_brief=1 || status=1
	[ "$3" = e2e ] || return 0
	VARNOXEL_EMULATOR="$qemu -cpu $1" "$e2e" \
		--gtest_filter='Run.*:Stops/RunStop.*:Ranks/RunRanks.*:Lookup.*' --gtest_brief=1 || status=1
	VARNOXEL_EMULATOR="$qemu -cpu $1" "$attacks" \
		--gtest_filter='Hostile.MillionRecords' --gtest_brief=1 || status=1
}
on qemu64 none e2e
on Nehalem sse4.1 e2e
exit $status
