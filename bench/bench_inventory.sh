#!/usr/bin/env bash
# inventory's catalogue beside the tools that list a tree on Linux:
#  1. a copy of /usr/share as drive C: against `tree -a -s -n` and
#     `find -printf '%s %p\n'`, time and peak memory;
#  2. one directory of 100,000 files against `ls -l`;
#  3. peak memory, the pool's threads counted: a flat directory of
#     1,000,000 files beside `du -a` and `find` (target 40 MB), and the
#     copy of /usr/share beside `tree` (target <= 1).
# All output goes to /dev/null, after one catalogue to a file for its line count.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${BENCH_BIN:-$top/build/bench/bin}
catalogue="$bin/inventory_catalogue"
[ -x "$catalogue" ] || { echo "missing $catalogue (build the suite first)" >&2; exit 1; }
for tool in hyperfine tree /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/measure.sh"

run_catalogue() { DOS_DRIVES="C=$1" DOS_LPT1="$2" "$catalogue" C; }

# 1. A real tree.
cp -a /usr/share "$work/share" 2>/dev/null || true  # unreadable entries are left behind
files=$(find "$work/share" -type f | wc -l)
dirs=$(find "$work/share" -type d | wc -l)
run_catalogue "$work/share" "$work/share.prn"
lines=$(wc -l <"$work/share.prn")
echo "tree: copy of /usr/share, $files files in $dirs directories; catalogue of $lines lines"

t_inv=$(mean "env DOS_DRIVES=C=$work/share DOS_LPT1=/dev/null $catalogue C")
t_tree=$(mean "tree -a -s -n -o /dev/null $work/share")
t_find=$(mean "find $work/share -printf '%s %p\n'")
m_inv=$(peak env DOS_DRIVES="C=$work/share" DOS_LPT1=/dev/null "$catalogue" C)
m_tree=$(peak tree -a -s -n -o /dev/null "$work/share")
m_find=$(peak find "$work/share" -printf '%s %p\n')
printf '  %-10s %8.3f s  %7s KiB\n' inventory "$t_inv" "$m_inv" tree "$t_tree" "$m_tree" find "$t_find" "$m_find"
echo "  time inventory/tree: $(ratio "$t_inv" "$t_tree") (target <= 1)"
echo "  time inventory/find: $(ratio "$t_inv" "$t_find") (target <= 1.5)"
echo "  peak memory inventory/tree: $(ratio "$m_inv" "$m_tree") (target <= 1)"
rm -rf "$work/share.prn"

# 2. One large directory.
mkdir -p "$work/big/FILES"
(cd "$work/big/FILES" && seq -f 'f%06g.dat' 1 100000 | xargs touch)
t_big=$(mean "env DOS_DRIVES=C=$work/big DOS_LPT1=/dev/null $catalogue C")
t_ls=$(mean "ls -l $work/big/FILES")
m_big=$(peak env DOS_DRIVES="C=$work/big" DOS_LPT1=/dev/null "$catalogue" C)
m_ls=$(peak ls -l "$work/big/FILES")
echo "one directory of 100000 files"
printf '  %-10s %8.3f s  %7s KiB\n' inventory "$t_big" "$m_big" "ls -l" "$t_ls" "$m_ls"
echo "  time inventory/ls -l: $(ratio "$t_big" "$t_ls") (target <= 2)"
rm -rf "$work/big"

# 3. Peak memory: the middle of three runs, as the threads make one run's vary.
peak_mb() { { peak "$@"; peak "$@"; peak "$@"; } | sort -n | sed -n 2p | awk '{ printf "%.1f\n", $1 / 1024 }'; }
mkdir -p "$work/flat/FILES"
python3 - "$work/flat/FILES" <<'PY'
import os, sys
for i in range(1, 1000001):
    os.close(os.open(os.path.join(sys.argv[1], "f%07d.dat" % i), os.O_CREAT | os.O_WRONLY, 0o644))
PY
m_flat=$(peak_mb env DOS_DRIVES="C=$work/flat" DOS_LPT1=/dev/null "$catalogue" C)
m_du=$(peak_mb du -a "$work/flat")
m_find=$(peak_mb find "$work/flat" -printf '%s %p\n')
m_share=$(peak_mb env DOS_DRIVES="C=$work/share" DOS_LPT1=/dev/null "$catalogue" C)
m_tree=$(peak_mb tree -a -s -n -o /dev/null "$work/share")
echo "peak memory (MB), the middle of three runs"
printf '  %-28s %7s MB\n' "inventory, 1,000,000 files" "$m_flat" "du -a" "$m_du" find "$m_find" \
    "inventory, /usr/share copy" "$m_share" tree "$m_tree"
echo "  1,000,000 files: inventory/40 MB: $(ratio "$m_flat" 40) (target <= 1), inventory/du: $(ratio "$m_flat" "$m_du"), inventory/find: $(ratio "$m_flat" "$m_find")"
echo "  /usr/share copy: inventory/tree: $(ratio "$m_share" "$m_tree") (target <= 1)"
rm -rf "$work/flat" "$work/share"
