# Sourced by the tests of the DOS build's ZIPs. A DOS build of this
# checkout makes its ZIPs again from the sources as they are now, so that
# a test never checks a ZIP or a program left from older ones; a build of
# another checkout is not this checkout's, and a directory that is no
# CMake build is taken as it is. Needs fail and a scratch directory.
#
#   current_zips DOS_BUILD SOURCE SCRATCH
current_zips() {
	[ -f "$1/CMakeCache.txt" ] && command -v zip >/dev/null || return 0
	home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt")
	[ "$(cd "$home" 2>/dev/null && pwd -P)" = "$(cd "$2" && pwd -P)" ] ||
		fail "$1 is a build of $home, not of $2"
	cmake --build "$1" --target zip >"$3/build.log" 2>&1 ||
		{ cat "$3/build.log" >&2; fail "the DOS build's zip target failed (above)"; }
}
