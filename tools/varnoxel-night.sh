#!/bin/sh
# varnoxel-night: the board's nightly bulletin, for cron. It runs varnoxel
# to write the bulletin as NEW, and moves NEW over BULLETIN only when the
# run ended with status 0: a failed run leaves the bulletin it was writing
# as far as it got, so the board keeps the last good one. Every night adds
# one line to topdl.log in the current directory: the date, the time, the
# status and what it means, with the run's runtime error line. The run's
# console goes to topdl.err there, the last night's only. Nothing is
# printed on a good night; a failed one prints one line, which cron mails.
# The exit status is the run's, or 99 where the move failed.
#
#   varnoxel-night NODE NEW [BULLETIN [download.dat+path]]
#
# Without BULLETIN, NEW is the bulletin itself, written where it lies.
set -u
if [ $# -lt 2 ] || [ $# -gt 4 ]; then
	echo "usage: varnoxel-night NODE NEW [BULLETIN [download.dat+path]]" >&2
	exit 1
fi
node=$1 new=$2 bulletin=${3:-} dat=${4:-}
log=topdl.log

# What a status means, by the exit status table of varnoxel(1); 126 and
# 127 are the shell's, for a varnoxel it could not run or find.
words() {
	case $1 in
	1) echo "usage: the node, or no DESIRE or SYSTEM" ;;
	2) echo "file not found" ;;
	3) echo "path not found" ;;
	4) echo "too many open files" ;;
	5) echo "access denied" ;;
	6) echo "invalid handle" ;;
	8) echo "out of memory" ;;
	25) echo "seek error" ;;
	29) echo "write fault" ;;
	30) echo "read fault" ;;
	31) echo "general failure" ;;
	100) echo "a file read short" ;;
	101) echo "the disk is full" ;;
	126) echo "varnoxel could not be run" ;;
	127) echo "no varnoxel on PATH" ;;
	*) echo "a code of the system" ;;
	esac
}

stamp=$(date '+%Y-%m-%d %H:%M:%S')
status=0
said=$(varnoxel "$node" "$new" "$dat" 2>topdl.err) || status=$?
if [ "$status" -ne 0 ]; then
	why="status $status, $(words "$status")"
	runline=$(printf '%s\n' "$said" | sed -n '1s/\r$//p')
	[ -z "$runline" ] || why="$why ($runline)"
	why="$why, the old bulletin stays"
elif [ -z "$bulletin" ]; then
	why="status 0, the bulletin is complete"
elif mv -f -- "$new" "$bulletin" 2>topdl.err; then
	why="status 0, the new bulletin is in place"
else
	status=99
	why="status 99, $new could not be moved over $bulletin, the old bulletin stays"
fi

# A log that cannot be written has the line printed instead, for cron.
if ! printf '%s varnoxel-night: %s\n' "$stamp" "$why" 2>/dev/null >>"$log"; then
	echo "varnoxel-night: $why; $PWD/$log takes no line"
elif [ "$status" -ne 0 ]; then
	echo "varnoxel-night: no new bulletin ($why), see $PWD/$log"
fi
exit "$status"
