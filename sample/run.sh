#!/bin/sh
# Builds the programs it runs, lays out a sample board the way a board kept
# under an emulator looks on Linux, and shows its bulletin: on a terminal
# through varnoxel-preview, as the board's callers see it, and otherwise
# as the board's own bytes. The build's progress and the console messages
# go to standard error.
#
#   build/board/C/DESIRE/CONFIG.1          node 1's configuration
#   build/board/C/DESIRE/DATA/DOWNLOAD.DAT the download log
#   build/board/C/DESIRE/TEXT/TOPDL.BBS    the bulletin, on a terminal
#
# The host writes DOS paths: DESIRE is C:\DESIRE and the data directory
# C:\DESIRE\DATA, with drive C: mapped to build/board/C.
set -eu
# CMake's default generator runs make.
need="cmake ${CXX:-c++}"
[ -n "${CMAKE_GENERATOR:-}" ] || need="$need make"
for tool in $need; do
	if ! command -v "$tool" >/dev/null; then
		echo "sample: $tool is missing; on Debian: sudo apt-get install cmake make g++" >&2
		exit 1
	fi
done
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
terminal=false
[ -t 1 ] && terminal=true
targets="varnoxel varnoxel-host"
! $terminal || targets="$targets varnoxel-preview"
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" --parallel "$jobs" --target $targets >&2
board=$build/board
rm -rf "$board"
mkdir -p "$board/C/DESIRE/DATA" "$board/C/DESIRE/TEXT" "$board/run"
"$build/varnoxel-host" config "$board/C/DESIRE/CONFIG.1" 'C:\DESIRE\DATA'
"$build/varnoxel-host" log "$board/C/DESIRE/DATA/DOWNLOAD.DAT" "$top/sample/downloads.txt"
cd "$board/run"
export VARNOXEL_DRIVE_C="$board/C" DESIRE='C:\DESIRE'
if $terminal; then
	"$build/varnoxel" 1 'C:\DESIRE\TEXT\TOPDL.BBS'
	"$build/varnoxel-preview" "$board/C/DESIRE/TEXT/TOPDL.BBS"
else
	"$build/varnoxel" 1
fi
