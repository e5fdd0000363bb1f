#!/bin/sh
# Runs a test in a mount namespace of its own in which the machine's own
# paths are copies or cannot be written, as tests/common/devices.h gives
# each program that the C++ tests run: /dev a file system of its own with
# the devices a run may be handed (null, zero, full, random, urandom, its
# own shm and pts) and the links stdin, stdout, stderr and fd into
# /proc/self/fd; /sys with every mount below it, and /proc/sys,
# read-only. A faulty build that the test runs can harm only the copies.
# Where no such namespace can be made (it needs root, allowed to unshare
# and mount, and mount itself), the test runs as it is, once the machine's paths that it
# hands its programs are found to be what they should be; else it fails,
# saying which is not.
#
#   own_dev.sh COMMAND [ARG...]
set -eu
fail() { echo "own_dev: $*" >&2; exit 1; }

if [ "${1:-}" = --inside ]; then
	shift
	mount -t tmpfs -o mode=755,size=1m,nosuid,noexec varnoxel-dev /dev
	for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9; do
		IFS=: read -r name major minor <<-END
		$node
		END
		mknod -m 666 "/dev/$name" c "$major" "$minor"
	done
	for fd in stdin:0 stdout:1 stderr:2; do
		ln -s "/proc/self/fd/${fd#*:}" "/dev/${fd%:*}"
	done
	ln -s /proc/self/fd /dev/fd
	mkdir -m 1777 /dev/shm
	mount -t tmpfs -o mode=1777,nosuid,nodev varnoxel-shm /dev/shm
	mkdir /dev/pts
	mount -t devpts -o newinstance,ptmxmode=0666,mode=620,nosuid,noexec varnoxel-pts /dev/pts
	ln -s pts/ptmx /dev/ptmx
	mount --bind /proc/sys /proc/sys
	mount -o remount,bind,ro /proc/sys
	awk '$5 == "/sys" || $5 ~ /^\/sys\// { print $5 }' /proc/self/mountinfo | while read -r at; do
		mount -o remount,bind,ro "$at"
	done
	exec "$@"
fi

[ $# -gt 0 ] || fail "no command to run"
if [ "$(id -u)" = 0 ] && command -v mount >/dev/null && unshare --mount --propagation private true 2>/dev/null; then
	exec unshare --mount --propagation private sh "$0" --inside "$@"
fi

# No copies: the paths that the scripts hand their programs, checked.
for node in null:1:3 zero:1:5 full:1:7; do
	name=${node%%:*}
	want=$(printf '%x:%x' "$(echo "$node" | cut -d: -f2)" "$(echo "$node" | cut -d: -f3)")
	[ -c "/dev/$name" ] && [ "$(stat -c %t:%T "/dev/$name")" = "$want" ] ||
		fail "/dev/$name is not character device ${want%:*}, ${want#*:} as it should be, and no mount namespace of the test's own could be made to hand its programs a copy (it needs root, allowed to unshare and mount)"
done
for fd in stdin:0 stdout:1 stderr:2; do
	[ "$(readlink "/dev/${fd%:*}")" = "/proc/self/fd/${fd#*:}" ] ||
		fail "/dev/${fd%:*} is not the link to /proc/self/fd/${fd#*:} that it should be, and no mount namespace of the test's own could be made to hand its programs a copy (it needs root, allowed to unshare and mount)"
done
exec "$@"
