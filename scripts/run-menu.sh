#!/usr/bin/env bash
# Builds the suite and starts menu in the directory this is run from.
set -euo pipefail
here=$(pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
dir="$top/build/run"
cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null
if [ ! -x "$dir/bin/menu" ]; then
    echo "Built the suite in $dir; menu itself is not part of it yet."
    exit 0
fi
cd "$here"
exec "$dir/bin/menu" "$@"
