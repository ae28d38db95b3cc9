#!/usr/bin/env bash
# The terminal console, measured in a pseudo-terminal: bytes sent for a full
# 80x25 repaint and for a small change (what one arrow key costs in menu),
# and the CPU of a program idling in the key-test loop.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${BENCH_BIN:-$top/build/bench/bin}
if [ ! -x "$bin/console_bench" ] || [ ! -x "$bin/console_bench_driver" ]; then
    echo "console benchmark not built in $bin (bench/run.sh builds it; it needs libvterm-dev)"
    exit 1
fi
"$bin/console_bench" "$bin/console_bench_driver" "${CONSOLE_IDLE_SECONDS:-10}"
