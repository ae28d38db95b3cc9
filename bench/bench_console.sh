#!/usr/bin/env bash
# The terminal console, measured in a pseudo-terminal: bytes sent for a full
# 80x25 repaint and for a small change (what one arrow key costs in menu),
# and the CPU of a program idling in the key-test loop.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$top/build/bench}
bin=${BENCH_BIN:-$build/bin}
driver=$build/tests/support/console_driver
if [ ! -x "$bin/console_bench" ] || [ ! -x "$driver" ]; then
    echo "console benchmark not built in $build (bench/run.sh builds it)"
    exit 1
fi
"$bin/console_bench" "$driver" "${CONSOLE_IDLE_SECONDS:-10}"
