#!/bin/sh
# Remakes doc/bulletin.png: the sample board's bulletin through the HTML
# preview, photographed by a headless Chromium (Debian's chromium package).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
browser=${CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
[ -n "$browser" ] || { echo "screenshot: no chromium on PATH (set CHROMIUM)" >&2; exit 1; }
"$top/sample/run.sh" 2>/dev/null | "$build/varnoxel-preview" --html > "$build/bulletin.html"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
# Chromium refuses to start as root without giving up its sandbox.
sandbox=
[ "$(id -u)" -ne 0 ] || sandbox=--no-sandbox
"$browser" --headless --disable-gpu --disable-quic --no-first-run \
	--disable-background-networking --disable-component-update --disable-sync \
	--user-data-dir="$profile" $sandbox --hide-scrollbars --window-size=812,420 \
	--screenshot="$top/doc/bulletin.png" "file://$build/bulletin.html" 2>/dev/null
echo "screenshot: wrote doc/bulletin.png"
