#!/usr/bin/env bash
# menu in a pseudo-terminal: time to the first complete screen in a directory
# of 10,000 programs beside `ls -l` on it, and in one of 1,000,000 (8.3 and
# long names) beside `ls`, with the directory reads and stats it made; bytes
# sent for one Down key in a 25-entry menu; bytes per idle second, and over
# 20 s idle in the quiet mode; CPU share while it waits 20 s for a key, with
# the number of different clock texts seen meanwhile.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${BENCH_BIN:-$top/build/bench/bin}
helper="$bin/menu_terminal"
menu="$bin/menu"
for program in "$helper" "$menu"; do
    [ -x "$program" ] || { echo "missing $program (build the suite first; the helper needs libvterm-dev)" >&2; exit 1; }
done
for tool in hyperfine python3 strace; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/measure.sh"
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

big="$work/big"
mkdir -p "$big"
(cd "$big" && seq -f 'P%07g.BAT' 1 10000 | xargs touch)
small="$work/small"
mkdir -p "$small"
(cd "$small" && seq -f 'P%02g.BAT' 1 25 | xargs touch)

t_menu=$(for i in 1 2 3 4 5; do "$helper" startup "$menu" "$big"; done | median)
hyperfine -N --warmup 2 --min-runs 5 --export-json "$work/ls.json" "ls -l $big" >/dev/null 2>&1
t_ls=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$work/ls.json")
echo "first complete screen, one directory of 10000 programs"
printf '  %-8s %8.4f s\n' menu "$t_menu" "ls -l" "$t_ls"
echo "  time menu/ls -l: $(ratio "$t_menu" "$t_ls") (target <= 2)"

for names in 8.3 long; do
    huge="$work/huge-$names"
    mkdir -p "$huge"
    if [ "$names" = 8.3 ]; then
        (cd "$huge" && seq -f 'P%07g.BAT' 1 1000000 | xargs touch)
    else
        (cd "$huge" && seq -f 'a program with a long name %07g.bat' 1 1000000 | tr '\n' '\0' | xargs -0 touch)
    fi
    # ls first: the menu then finds the directory settled, as on a disk in use.
    t_ls=$(mean "ls $huge")
    t_menu=$(for i in 1 2 3 4 5; do "$helper" startup "$menu" "$huge"; done | median)
    read -r reads stats < <(calls "$helper" startup "$menu" "$huge")
    read -r ls_reads ls_stats < <(calls ls "$huge")
    echo "first complete screen, one directory of 1000000 files, $names names"
    printf '  %-8s %8.4f s\n' menu "$t_menu" ls "$t_ls"
    echo "  time menu/ls: $(ratio "$t_menu" "$t_ls") (target <= 1.5)"
    echo "  getdents64 calls: $reads, stat calls: $stats (ls: $ls_reads, $ls_stats; target: one read, no stat per file)"
    rm -rf "$huge"
done

bytes=$("$helper" downbytes "$menu" "$small")
echo "bytes sent for one Down key, 25 entries: $bytes (target < 200)"
echo "bytes sent per idle second: $("$helper" idlebytes "$menu" "$small" 10)"
quiet_rate=$(VELMORIA_ACCESSIBLE=1 "$helper" idlebytes "$menu" "$small" 20)
echo "bytes sent over 20 s idle with VELMORIA_ACCESSIBLE=1: $(awk -v r="$quiet_rate" 'BEGIN { printf "%.0f", r * 20 }') (target 0)"

read -r cpu clocks wall wakes ticks < <("$helper" idle "$menu" "$small" 20)
echo "waiting for a key for $wall s: $cpu % of one core (target < 0.5), $clocks different clock texts seen"
echo "  wake-ups per second: $wakes (target <= 2), CPU ticks: $ticks (target 0-1)"
read -r cpu clocks wall wakes ticks < <("$helper" idle "$menu" "$small" 20 /G)
echo "  with /G: $cpu % of one core, $clocks clock texts, $wakes wake-ups per second, $ticks CPU ticks"
# A peer full-screen tool idle as long, where one is installed.
for peer in "ncdu -x $small" "top -d 1"; do
    path=$(command -v "${peer%% *}") || continue
    read -r pwakes pticks < <("$helper" peer 20 "$path" ${peer#* })
    echo "  beside ${peer}: $pwakes wake-ups per second, $pticks CPU ticks"
done
latencies=$(for i in 1 2 3; do "$helper" latency "$menu" "$small" 5; done)
echo "key latency after 5 s idle, ms (target < 20): $(echo $latencies) (median $(echo "$latencies" | median))"
