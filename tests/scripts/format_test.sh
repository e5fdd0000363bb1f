#!/bin/sh
# The C++ sources hold the layout of .clang-format: clang-format 14 would
# change nothing in any of them. It skips, with the reason, without
# clang-format 14 (another version lays some lines out otherwise) or
# outside a git checkout, whose files it takes.
#
#   format_test.sh SOURCE
set -eu
top=$1
skip() { echo "format test: skipped: $*"; exit 77; }
command -v clang-format >/dev/null || skip "no clang-format (apt-get install clang-format)"
version=$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
[ "$version" = 14 ] || skip "clang-format $version, not 14, which .clang-format is written for"
git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1 || skip "$top is no git checkout"
files=$(git -C "$top" ls-files -c -o --exclude-standard '*.cpp' '*.h')
[ -n "$files" ] || skip "no C++ sources in $top"
cd "$top"
# shellcheck disable=SC2086
out=$(clang-format --dry-run $files 2>&1) || true
if [ -n "$out" ]; then
	echo "$out" | head -40 >&2
	echo "format test: clang-format would change the lines above (clang-format -i FILE lays them out)" >&2
	exit 1
fi
echo "format test: ok"
