#!/usr/bin/env bash
# Builds the suite in release mode and runs every benchmark part
# (bench/bench_*.sh), each printing its figures and ratios.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}" libvterm-dev libbenchmark-dev hyperfine tree valgrind time ripgrep fd-find ncdu strace
export BENCH_BUILD="$top/build/bench"
cmake -S "$top" -B "$BENCH_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_TESTS=OFF >/dev/null
cmake --build "$BENCH_BUILD" -j "$(nproc)" >/dev/null
export BENCH_BIN="$BENCH_BUILD/bin"
for part in "$top"/bench/bench_*.sh; do
    [ -e "$part" ] || continue
    if [ $# -gt 0 ]; then
        case " $* " in *" $(basename "$part" .sh | sed 's/^bench_//') "*) ;; *) continue ;; esac
    fi
    echo "== $(basename "$part")"
    bash "$part"
done
