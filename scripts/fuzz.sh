#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each one for the given number of
# seconds (default 60), all at once, from its seed corpus in tests/fuzz/corpus.
# New inputs found go to build/fuzz/corpus, crashes to build/fuzz/crashes;
# a crash found should become a test case of the parser's own tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

seconds=${1:-60}
dir="$top/build/fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_FUZZ=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" >/dev/null || cmake --build "$dir" -j 1

mkdir -p "$dir/crashes"
pids=()
names=()
for seeds in "$top"/tests/fuzz/corpus/*/; do
    name=$(basename "$seeds")
    mkdir -p "$dir/corpus/$name"
    "$dir/bin/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$dir/crashes/$name-" "$dir/corpus/$name" "$seeds" \
        >"$dir/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done

status=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "fuzz ${names[$i]}: $(grep -Eo 'Done [0-9]+ runs' "$dir/${names[$i]}.log" | tail -1), no crash"
    else
        echo "fuzz ${names[$i]}: FAILED (see $dir/${names[$i]}.log and $dir/crashes/)"
        grep -E 'ERROR|runtime error|SUMMARY' "$dir/${names[$i]}.log" | head -5
        status=1
    fi
done
exit $status
