#!/usr/bin/env bash
# Builds the suite and runs every test twice: in a normal build and in an
# AddressSanitizer + UndefinedBehaviorSanitizer build, then runs each fuzz
# target for 20 seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

jobs=$(nproc)
status=0
for kind in normal sanitize; do
    dir="$top/build/$kind"
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    [ "$kind" = sanitize ] && flags=(-DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON)
    echo "== $kind build"
    cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "== $kind tests"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" -j "$jobs" --output-on-failure || status=1
done
echo "== fuzz targets"
bash "$top/scripts/fuzz.sh" 20 || status=1
exit $status
