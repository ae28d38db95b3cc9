#!/usr/bin/env bash
# The catalogue's walk at the limit: each figure a ratio to a peer on the
# same tree, both taken in one hyperfine run (median wall, mean CPU =
# user + system of all threads), warm:
#  1. CPU beside `ncdu -o /dev/null` (the leanest peer that stats every
#     file): the wide tree (500,000 files) and a copy of /usr/share;
#  2. wall beside `fdfind -uu` (Debian fd-find: parallel, no stat): the
#     /usr/share copy and one directory of 1,000,000 files;
#  3. pinned to two cores (taskset -c 0,1) beside `fdfind -uu -j1`: the
#     deep tree and the wide tree;
#  4. wall beside the limit walker (limit_walk: eight threads doing only
#     getdents64 and fstatat) on the wide tree, warm and, as root, cold
#     (the page cache dropped before every run).
# The trees live in a scratch folder removed at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${BENCH_BIN:-$top/build/bench/bin}
catalogue="$bin/inventory_catalogue"
[ -x "$catalogue" ] || { echo "missing $catalogue (build the suite first)" >&2; exit 1; }
for tool in hyperfine python3 taskset ncdu fdfind "$bin/limit_walk"; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
work=$(mktemp -d /tmp/bench_peers.XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/measure.sh"
. "$(dirname "$0")/trees.sh"

inv() { echo "env DOS_DRIVES=C=$1 DOS_LPT1=/dev/null $catalogue C"; }
pin="taskset -c 0,1"
# Median wall and mean CPU seconds of two commands, run in one go:
# "wall_a cpu_a wall_b cpu_b".
pair() {
    local json="$work/pair.json"
    hyperfine -N --warmup 2 --min-runs "${4:-7}" ${3:+--prepare "$3"} --export-json "$json" "$1" "$2" >/dev/null 2>&1
    python3 -c 'import json,sys
r = json.load(open(sys.argv[1]))["results"]
print(" ".join("%s %s" % (x["median"], x["user"] + x["system"]) for x in r))' "$json"
}
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "met" : "MISSED" }'; }
# line LABEL A B TARGET: "LABEL: a / b = ratio (target <= TARGET: met)"
line() {
    local r
    r=$(ratio "$2" "$3")
    printf '  %-44s %7.3f / %7.3f s = %s (target <= %s: %s)\n' "$1" "$2" "$3" "$r" "$4" "$(verdict "$r" "$4")"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
make_wide "$work/wide" 100 200 25
make_deep "$work/deep"
make_flat "$work/flat" 1000000
cp -a /usr/share "$work/share" 2>/dev/null || true  # unreadable entries are left behind

echo "1. CPU (user + system, all threads) beside ncdu -o /dev/null"
for tree in wide share; do
    read -r _ c_i _ c_n < <(pair "$(inv "$work/$tree")" "ncdu -o /dev/null $work/$tree")
    line "$tree: cpu inventory/ncdu" "$c_i" "$c_n" 1.00
done
echo "2. wall beside fdfind -uu"
for tree in share flat; do
    read -r t_i _ t_f _ < <(pair "$(inv "$work/$tree")" "fdfind -uu . $work/$tree")
    line "$tree: wall inventory/fdfind" "$t_i" "$t_f" 0.90
done
echo "3. pinned to two cores, wall beside fdfind -uu -j1"
for tree in deep wide; do
    read -r t_i _ t_f _ < <(pair "$pin $(inv "$work/$tree")" "$pin fdfind -uu -j1 . $work/$tree")
    line "$tree: wall inventory/fdfind -j1, 2 cores" "$t_i" "$t_f" 1.00
done
echo "4. wide tree beside the limit walker"
read -r t_i c_i t_l c_l < <(pair "$(inv "$work/wide")" "$bin/limit_walk $work/wide")
line "warm: wall inventory/limit" "$t_i" "$t_l" 1.50
printf '  %-44s %7.3f / %7.3f s = %s\n' "warm: cpu inventory/limit" "$c_i" "$c_l" "$(ratio "$c_i" "$c_l")"
read -r t_i _ t_l _ < <(pair "$pin $(inv "$work/wide")" "$pin $bin/limit_walk $work/wide")
line "warm, 2 cores: wall inventory/limit" "$t_i" "$t_l" 1.50
if [ "$(id -u)" -eq 0 ] && [ -w /proc/sys/vm/drop_caches ]; then
    read -r t_i _ t_l _ < <(pair "$(inv "$work/wide")" "$bin/limit_walk $work/wide" \
        "sh -c 'sync; echo 3 >/proc/sys/vm/drop_caches'" 3)
    line "cold: wall inventory/limit" "$t_i" "$t_l" 1.50
else
    echo "  cold: left out (needs root and a writable /proc/sys/vm/drop_caches)"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
