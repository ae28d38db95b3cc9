#!/usr/bin/env bash
# Find First / Find Next with 8.3 name mapping over one directory of 10,000
# and of 100,000 entries, beside ls -f and ls -l on the same directory.
# Each figure is the best of several whole runs (process start included);
# "dos again" is the best repeated search inside one running program (a
# rescan), without process start and first-touch costs.
set -euo pipefail
search="${BENCH_BIN:?BENCH_BIN must name the release bin folder}/dos_search"
work=$(mktemp -d /tmp/bench_dos.XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/measure.sh"
runs=7

best_ms() {
    local best="" i start end ms
    for ((i = 0; i <= runs; i++)); do
        start=$EPOCHREALTIME
        "$@" >/dev/null
        end=$EPOCHREALTIME
        ms=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')
        # The first run only warms the caches.
        if ((i > 0)) && { [ -z "$best" ] || awk -v a="$ms" -v b="$best" 'BEGIN { exit !(a < b) }'; }; then best=$ms; fi
    done
    echo "$best"
}

declare -A dos lsf
printf '%-10s %10s %12s %10s %10s %12s\n' entries "dos ms" "dos again ms" "ls -f ms" "ls -l ms" "dos / ls -f"
for count in 10000 100000; do
    dir="$work/d$count"
    "$search" create "$dir" "$count"
    found=$("$search" list "$dir" 1 | cut -d' ' -f1)
    if [ "$found" != "$count" ]; then
        echo "dos_search found $found entries, expected $count" >&2
        exit 1
    fi
    dos[$count]=$(best_ms "$search" list "$dir" 1)
    lsf[$count]=$(best_ms ls -f "$dir")
    lsl=$(best_ms ls -l "$dir")
    again=$("$search" list "$dir" "$runs" | cut -d' ' -f2)
    printf '%-10s %10s %12s %10s %10s %12s\n' "$count" "${dos[$count]}" "$again" "${lsf[$count]}" "$lsl" \
        "$(ratio "${dos[$count]}" "${lsf[$count]}")"
done
echo "growth 10,000 -> 100,000: dos $(ratio "${dos[100000]}" "${dos[10000]}")x, ls -f $(ratio "${lsf[100000]}" "${lsf[10000]}")x"
echo "targets: dos / ls -f at most 2.00 at 10,000 and at 100,000; dos growth under 12x"
