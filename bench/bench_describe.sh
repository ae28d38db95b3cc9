#!/usr/bin/env bash
# describe's time to its first page on one directory of N files with an
# INFO.DIR of N pairs in reverse directory order (every name found away from
# where the last one was), beside `ls -l` on the same directory, for N =
# 10,000 and 100,000; and its growth between the two. Then the first page of
# one directory of 1,000,000 files without INFO.DIR (8.3 and long names)
# beside `ls`, with the directory reads and stats describe made.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${BENCH_BIN:-$top/build/bench/bin}
first_page="$bin/describe_first_page"
[ -x "$first_page" ] || { echo "missing $first_page (build the suite first)" >&2; exit 1; }
for tool in hyperfine python3 strace; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/measure.sh"

# A directory of n files (8.3 upper-case names, so host and DOS names agree)
# and its INFO.DIR, whose pairs run against the order DOS lists the files in
# (ascending names).
make_directory() {
    local n=$1 dir="$work/drive/D$1"
    mkdir -p "$dir"
    (cd "$dir" && seq -f 'F%07g.TXT' 1 "$n" | xargs touch)
    { printf 'Benchmark disk\r\n'
      seq -f 'F%07g.TXT' "$n" -1 1 | awk '{ printf "%s\r\ndescription of %s\r\n", $0, $0 }'
    } >"$dir/INFO.DIR"
}

declare -A t_describe t_ls
for n in 10000 100000; do
    make_directory "$n"
    # The first page must show the descriptions found for its files.
    DOS_DRIVES="C=$work/drive" "$first_page" "D$n" show | grep -q "F0000001.TXT  description of F0000001.TXT" ||
        { echo "describe did not show the description of F0000001.TXT" >&2; exit 1; }
    t_describe[$n]=$(mean "env DOS_DRIVES=C=$work/drive $first_page D$n")
    t_ls[$n]=$(mean "ls -l $work/drive/D$n")
    echo "one directory of $n files, INFO.DIR of $n pairs in reverse order"
    printf '  %-12s %8.4f s\n' describe "${t_describe[$n]}" "ls -l" "${t_ls[$n]}"
    echo "  time describe/ls -l: $(ratio "${t_describe[$n]}" "${t_ls[$n]}") (target <= 3)"
done
echo "growth of describe from 10000 to 100000 files: $(ratio "${t_describe[100000]}" "${t_describe[10000]}") (target < 12)"

for names in 8.3 long; do
    huge="$work/drive/HUGE"
    mkdir -p "$huge"
    if [ "$names" = 8.3 ]; then
        (cd "$huge" && seq -f 'F%07g.TXT' 1 1000000 | xargs touch)
    else
        (cd "$huge" && seq -f 'a file with a long name %07g.txt' 1 1000000 | tr '\n' '\0' | xargs -0 touch)
    fi
    # ls first: describe then finds the directory settled, as on a disk in use.
    t_ls=$(mean "ls $huge")
    t_describe=$(mean "env DOS_DRIVES=C=$work/drive $first_page HUGE")
    read -r reads stats < <(calls env DOS_DRIVES="C=$work/drive" "$first_page" HUGE)
    read -r ls_reads ls_stats < <(calls ls "$huge")
    echo "first page, one directory of 1000000 files, $names names, no INFO.DIR"
    printf '  %-12s %8.4f s\n' describe "$t_describe" ls "$t_ls"
    echo "  time describe/ls: $(ratio "$t_describe" "$t_ls") (target <= 1.5)"
    echo "  getdents64 calls: $reads, stat calls: $stats (ls: $ls_reads, $ls_stats; target: one read, no stat per file)"
    rm -rf "$huge"
done
