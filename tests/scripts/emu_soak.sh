#!/bin/sh
# emu_soak.sh [BUILD] [RUNS]: the DOSBox, FreeDOS and Wine suites of the
# Linux build BUILD (build by default), each RUNS times in a row (20 by
# default), the three side by side, while the Linux suite runs over and
# over beside them: the load of a machine that other work keeps busy. Each
# suite is required, so that a skip fails. A line for every run (the
# suite, the run, passed or failed, its wall-clock seconds, the load
# average as it ended), then each suite's passes, its fastest and slowest
# run, and the Linux suite's runs beside them. A failed run's output, the
# Linux suite's too, stays in BUILD/soak/; the status is 1 where any
# emulator run failed.
set -u
build=$(cd "${1:-build}" && pwd) || exit 2
runs=${2:-20}
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
out=$build/soak
rm -rf "$out"
mkdir -p "$out"

load() { cut -d' ' -f1 /proc/loadavg; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { print b - a }'; }

# The programs and the DOS and Windows builds made first, so that the
# suites, which bring those builds up to date, find nothing to build.
cmake --build "$build" --parallel 6 >"$out/build.log" 2>&1 &&
	(cd "$src" && cmake --build --preset dos --parallel 6 && cmake --build --preset windows --parallel 6) \
		>>"$out/build.log" 2>&1 || {
	echo "the builds failed: $out/build.log"
	exit 2
}

# suite NAME PROGRAM VARIABLE: RUNS runs of one suite's program.
suite() {
	n=1
	while [ "$n" -le "$runs" ]; do
		t0=$(now)
		env "$3=1" "$build/tests/$2" >"$out/$1-$n.log" 2>&1
		st=$?
		t=$(since "$t0")
		if [ "$st" -eq 0 ]; then
			rm -f "$out/$1-$n.log"
			word=passed
		else
			word="FAILED ($st)"
		fi
		printf '%s %d/%d %s %.1f s load %s\n' "$1" "$n" "$runs" "$word" "$t" "$(load)" | tee -a "$out/$1.runs"
		n=$((n + 1))
	done
}

# The Linux suite, again and again until the emulators' runs end.
(
	n=1
	while [ ! -e "$out/done" ]; do
		ctest --test-dir "$build" -E '^(dos|freedos|freedos_package|windows|cpus)$' -j6 --output-on-failure \
			>"$out/linux-$n.log" 2>&1
		st=$?
		echo "$st" >>"$out/linux.runs"
		[ "$st" -ne 0 ] || rm -f "$out/linux-$n.log"
		n=$((n + 1))
	done
) &
linux=$!

start=$(now)
suite dos dos_tests VARNOXEL_REQUIRE_DOS &
a=$!
suite freedos freedos_tests VARNOXEL_REQUIRE_FREEDOS &
b=$!
suite windows windows_tests VARNOXEL_REQUIRE_WINDOWS &
c=$!
wait "$a" "$b" "$c"
touch "$out/done"
wait "$linux"

# The seconds of each run of a suite, in order.
seconds() { awk '{ for (i = 2; i < NF; i++) if ($(i + 1) == "s" && $(i + 2) == "load") print $i }' "$out/$1.runs" | sort -n; }

failed=0
for s in dos freedos windows; do
	passed=$(grep -c ' passed ' "$out/$s.runs")
	[ "$passed" -eq "$runs" ] || failed=1
	printf '%s: %d of %d runs passed, %s s to %s s a run\n' "$s" "$passed" "$runs" \
		"$(seconds "$s" | head -n 1)" "$(seconds "$s" | tail -n 1)"
done
printf 'load average %s to %s; the Linux suite ran %d times beside them, %d failed; %.0f s in all\n' \
	"$(cat "$out"/*.runs | awk '/ load /{print $NF}' | sort -n | head -n 1)" \
	"$(cat "$out"/*.runs | awk '/ load /{print $NF}' | sort -n | tail -n 1)" \
	"$(wc -l <"$out/linux.runs")" "$(grep -vc '^0$' "$out/linux.runs")" "$(since "$start")"
exit "$failed"
