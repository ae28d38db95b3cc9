#!/usr/bin/env bash
# Builds the suite and runs every test: in a normal build and in an
# AddressSanitizer + UndefinedBehaviorSanitizer build. Run as root, it runs
# the normal build's tests once more as an ordinary user, because the suite
# must hold for both and root may read and write anything. Then each fuzz
# target runs for 20 seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

jobs=$(nproc)
status=0
test_user=velmoria-test
work=
summary=()
trap '[ -z "$work" ] || rm -rf "$work"' EXIT

# run_tests LABEL DIR [COMMAND PREFIX...]: runs ctest on DIR and keeps its
# closing line for the summary.
run_tests() {
    local label=$1 dir=$2
    shift 2
    echo "== $label tests"
    local log
    log=$(mktemp)
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "$@" ctest --test-dir "$dir" -j "$jobs" --output-on-failure 2>&1 | tee "$log"; then
        :
    else
        status=1
    fi
    local closing
    closing=$(grep -E 'tests passed|No tests were found' "$log" | tail -n 1 || true)
    summary+=("$label: ${closing:-ctest ended without a result}")
    rm -f "$log"
}

as_test_user() {
    runuser -u "$test_user" -- env HOME="$work" TMPDIR="$work/tmp" "$@"
}

# The normal build's tests as an ordinary user, in a copy of the build tree
# that user owns, so that the tests may write where they run.
run_tests_as_user() {
    local dir=$1
    if ! id -u "$test_user" >/dev/null 2>&1; then
        useradd --system --user-group --home-dir /nonexistent --shell /usr/sbin/nologin "$test_user"
    fi
    work=$(mktemp -d /tmp/velmoria-test.XXXXXX)
    mkdir "$work/tmp" "$work/build"
    chown -R "$test_user:" "$work"
    # The test programs read the checkout and the programs of the build by
    # the absolute paths they were built with.
    if as_test_user test -r "$top/CMakeLists.txt" -a -x "$dir/bin/velcmd"; then
        tar -C "$dir" --exclude='*.o' -cf - . | tar -C "$work/build" -xf -
        # CTest's files name the tests' programs and folders by absolute path.
        grep -rlF --include='*.cmake' -e "$dir" "$work/build" |
            FROM="$dir" TO="$work/build" xargs -r -d '\n' perl -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/g'
        chown -R "$test_user:" "$work/build"
    else
        # A parent folder of the checkout is closed to other users: build a
        # copy of the sources that the user may read.
        echo "== $test_user may not read $top (a folder above it is closed to other users): building a copy for that user"
        mkdir "$work/src"
        tar -C "$top" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -
        chown -R "$test_user:" "$work/src"
        as_test_user cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        as_test_user cmake --build "$work/build" -j "$jobs" || { status=1; summary+=("normal as $test_user: the build failed"); return; }
    fi
    run_tests "normal (as $test_user)" "$work/build" as_test_user
}

for kind in normal sanitize; do
    dir="$top/build/$kind"
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    [ "$kind" = sanitize ] && flags=(-DCMAKE_BUILD_TYPE=Debug -DSUITE_SANITIZE=ON)
    echo "== $kind build"
    cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs"
    if [ "$kind" = normal ] && [ "$(id -u)" -eq 0 ]; then
        run_tests "normal (as root)" "$dir"
        run_tests_as_user "$dir"
    else
        run_tests "$kind" "$dir"
    fi
done

echo "== layout"
# Every source in the layout .clang-format describes; a hand-laid table is
# fenced with clang-format off/on.
if (cd "$top" && find . \( -path ./build -o -path ./.git \) -prune -o \( -name '*.cpp' -o -name '*.hpp' \) -print0 |
    xargs -0 clang-format --dry-run -Werror); then
    summary+=("layout: every source formatted")
else
    status=1
    summary+=("layout: sources not formatted (clang-format -i the files named above)")
fi

echo "== fuzz targets"
if bash "$top/scripts/fuzz.sh" 20; then
    summary+=("fuzz targets: no crash")
else
    status=1
    summary+=("fuzz targets: FAILED")
fi

echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
