#!/bin/sh
# Builds everything, lays out a sample board the way a board kept under an
# emulator looks on Linux, and shows its bulletin.
#
#   build/board/C/DESIRE/CONFIG.1          node 1's configuration
#   build/board/C/DESIRE/DATA/DOWNLOAD.DAT the download log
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
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" --parallel >/dev/null
board=$build/board
rm -rf "$board"
mkdir -p "$board/C/DESIRE/DATA" "$board/run"
"$build/varnoxel-host" config "$board/C/DESIRE/CONFIG.1" 'C:\DESIRE\DATA'
"$build/varnoxel-host" log "$board/C/DESIRE/DATA/DOWNLOAD.DAT" "$top/sample/downloads.txt"
cd "$board/run"
VARNOXEL_DRIVE_C=$board/C DESIRE='C:\DESIRE' "$build/varnoxel" 1
