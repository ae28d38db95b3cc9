#!/usr/bin/env bash
# Builds the suite and starts menu in the directory this is run from.
set -euo pipefail
here=$(pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
dir="$top/build/run"
[ -f "$dir/build.ninja" ] || echo "Building the suite in $dir (the first build takes a minute or so) ..."
log=$(mktemp)
if ! cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF -DSUITE_BENCH=OFF >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "Could not set up the build in $dir; the messages above say why." >&2
    exit 1
fi
rm -f "$log"
# Ninja shows its progress and, when a step fails, the compiler's messages.
if ! cmake --build "$dir" -j "$(nproc)"; then
    echo "The build failed; the compiler's messages are above." >&2
    exit 1
fi
cd "$here"
exec "$dir/bin/menu" "$@"
