#!/usr/bin/env bash
# inventory's walk of generated trees beside `find DIR -printf '%s %p\n'`,
# each ratio taken in the same run:
#  1. a deep tree: 100 chains of 24 nested directories of 24 files each;
#  2. 500,000 files in 20,000 directories, wall and CPU time;
#  3. a directory of 5,000 subdirectories just touched against the same
#     directory settled (its times two hours old);
#  2a. the same tree beside the limit walker (limit_walk: eight threads
#     doing only getdents64 and fstatat), wall and CPU, on every core and
#     pinned to two (taskset -c 0,1);
#  4. growth from 57,500 files to 500,000 files, both 100 directories wide
#     at the top with 25 files in every directory, time and peak memory.
# The trees live in a scratch folder removed at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${BENCH_BIN:-$top/build/bench/bin}
catalogue="$bin/inventory_catalogue"
[ -x "$catalogue" ] || { echo "missing $catalogue (build the suite first)" >&2; exit 1; }
for tool in hyperfine /usr/bin/time python3 taskset "$bin/limit_walk"; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
work=$(mktemp -d /tmp/bench_walk.XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/measure.sh"

. "$(dirname "$0")/trees.sh"

inv() { echo "env DOS_DRIVES=C=$1 DOS_LPT1=/dev/null $catalogue C"; }
fnd() { echo "find $1 -printf '%s %p\n'"; }
lim() { echo "$bin/limit_walk $1"; }
# Mean wall seconds and mean CPU seconds (user + system) of a command.
wall_cpu() {
    local json="$work/run.json"
    hyperfine -N --warmup 2 --min-runs "${2:-5}" ${3:+--prepare "$3"} --export-json "$json" "$1" >/dev/null 2>&1
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print(r["mean"], r["user"]+r["system"])' "$json"
}
# The middle of three peak memory figures: threads make one run's vary.
peak3() { { peak "$@"; peak "$@"; peak "$@"; } | sort -n | sed -n 2p; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t) ? "met" : "MISSED" }'; }

# 1. Deep.
make_deep "$work/deep"
read -r t_inv c_inv < <(wall_cpu "$(inv "$work/deep")")
read -r t_find c_find < <(wall_cpu "$(fnd "$work/deep")")
r=$(ratio "$t_inv" "$t_find")
echo "deep tree (100 chains of 24 levels of 24 files: 57,600 files, 2,501 directories)"
printf '  %-10s %8.3f s  cpu %8.3f s\n' inventory "$t_inv" "$c_inv" find "$t_find" "$c_find"
echo "  time inventory/find: $r (target <= 1.00: $(verdict "$r" 1.0))"
rm -rf "$work/deep"

# 2. and 4. Wide trees of 25 files a directory.
make_wide "$work/small" 100 23 25
make_wide "$work/wide" 100 200 25
read -r t_small c_small < <(wall_cpu "$(inv "$work/small")")
read -r t_wide c_wide < <(wall_cpu "$(inv "$work/wide")")
read -r t_find c_find < <(wall_cpu "$(fnd "$work/wide")")
m_small=$(peak3 env DOS_DRIVES="C=$work/small" DOS_LPT1=/dev/null "$catalogue" C)
m_wide=$(peak3 env DOS_DRIVES="C=$work/wide" DOS_LPT1=/dev/null "$catalogue" C)
r=$(ratio "$t_wide" "$t_find")
rc=$(ratio "$c_wide" "$c_find")
echo "wide tree (500,000 files in 20,000 directories)"
printf '  %-10s %8.3f s  cpu %8.3f s  %7s KiB\n' inventory "$t_wide" "$c_wide" "$m_wide" find "$t_find" "$c_find" -
echo "  time inventory/find: $r (target <= 0.60: $(verdict "$r" 0.6))"
echo "  cpu inventory/find: $rc (target <= 1.70: $(verdict "$rc" 1.7))"
echo "wide tree beside the limit walker (warm)"
pin="taskset -c 0,1"
for cores in all 2; do
    p=""
    [ "$cores" = 2 ] && p="$pin "
    read -r t_i c_i < <(wall_cpu "$p$(inv "$work/wide")")
    read -r t_l c_l < <(wall_cpu "$p$(lim "$work/wide")")
    r=$(ratio "$t_i" "$t_l")
    printf '  %-24s %8.3f s  cpu %8.3f s\n' "inventory, $cores cores" "$t_i" "$c_i" "limit walker, $cores cores" "$t_l" "$c_l"
    echo "  $cores cores: time inventory/limit: $r (target <= 1.50: $(verdict "$r" 1.5)), cpu inventory/limit: $(ratio "$c_i" "$c_l")"
done
g=$(ratio "$t_wide" "$t_small")
gf=$(awk -v g="$g" 'BEGIN { printf "%.2f", g / (500000 / 57500) }')
gm=$(ratio "$m_wide" "$m_small")
echo "growth 57,500 -> 500,000 files (file ratio 8.70)"
printf '  %-10s %8.3f s  %7s KiB\n' "57,500" "$t_small" "$m_small" "500,000" "$t_wide" "$m_wide"
echo "  time growth $g, over the file ratio $gf (target <= 1.10: $(verdict "$gf" 1.1))"
echo "  peak memory growth: $gm (flat: target <= 1.10: $(verdict "$gm" 1.1))"
rm -rf "$work/small" "$work/wide"

# 3. A directory of 5,000 subdirectories, touched before every run or settled.
python3 - "$work/busy" <<'PY'
import os, sys
for d in range(5000):
    os.makedirs(os.path.join(sys.argv[1], "many", "d%04d" % d))
PY
read -r t_touched _ < <(wall_cpu "$(inv "$work/busy")" 5 "touch $work/busy/many")
read -r t_settled _ < <(wall_cpu "$(inv "$work/busy")" 5 "touch -d '2 hours ago' $work/busy/many")
r=$(ratio "$t_touched" "$t_settled")
echo "a directory of 5,000 subdirectories"
printf '  %-10s %8.3f s\n' touched "$t_touched" settled "$t_settled"
echo "  time touched/settled: $r (target <= 1.20: $(verdict "$r" 1.2))"
