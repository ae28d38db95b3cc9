#!/usr/bin/env bash
# Kept catalogues, each ratio taken in the same run:
#  1. catalogue find over 5,000,000 entries in five kept catalogues against
#     `grep -c` of the same text over the same files (its output to a pipe:
#     to /dev/null grep stops at the first match), time and peak memory,
#     and the peak memory of the same search over five catalogues a tenth
#     the size;
#  2. inventory of 500,000 files in 20,000 directories keeping its catalogue
#     (INVENTORY_KEEP) against the same catalogue only printed.
# Everything lives in a scratch folder removed at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${BENCH_BIN:-$top/build/bench/bin}
catalogue="$bin/catalogue"
inventory="$bin/inventory_catalogue"
for program in "$catalogue" "$inventory"; do
    [ -x "$program" ] || { echo "missing $program (build the suite first)" >&2; exit 1; }
done
for tool in hyperfine /usr/bin/time python3 grep; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
work=$(mktemp -d /tmp/bench_catalogue.XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/measure.sh"

# As mean, the output to a pipe.
mean_piped() {
    local json="$work/run.json"
    hyperfine -N --output=pipe --warmup 2 --min-runs 5 --export-json "$json" "$1" >/dev/null 2>&1
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$json"
}

verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "NOT met") }'; }

# A kept catalogue of entries entries: 1000-file directories of names like
# a disk's, one in 5000 of them a "report".
make_catalogue() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
path, entries, label = sys.argv[1], int(sys.argv[2]), sys.argv[3]
words = ["photo", "invoice", "letter", "backup", "music", "notes", "draft", "scan"]
with open(path, "w") as out:
    out.write('[1,2,{"progname":"inventory","progver":"1.0.0","timestamp":1798750000,"title":"BENCH",'
              '"drive":"D","root":"/media/%s","label":"%s","date":"2026-12-31T21:05:07"},\n' % (label, label))
    out.write('[{"name":"/media/%s","asize":4096,"dsize":4096,"ino":2,"mtime":1798750000}' % label)
    n = 0
    d = 0
    while n < entries:
        out.write(',\n[{"name":"folder %05d","asize":4096,"dsize":4096,"ino":%d,"mtime":1798750000,"dosname":"FOLDER~%d"}' % (d, n, d % 10))
        n += 1
        for f in range(min(999, entries - n)):
            w = "report" if n % 5000 == 1 else words[n % len(words)]
            out.write(',\n{"name":"%s %07d.dat","asize":%d,"dsize":4096,"ino":%d,"mtime":1798750000,"dosname":"%s~%d.DAT"}'
                      % (w, n, n % 100000, n, w[:6].upper(), n % 10))
            n += 1
        out.write(']')
        d += 1
    out.write(']]\n')
PY
}

mkdir -p "$work/keep" "$work/tenth"
for i in 1 2 3 4 5; do
    make_catalogue "$work/keep/2026-12-2${i}T21-05-07-DISK$i.json" 1000000 "DISK$i"
    make_catalogue "$work/tenth/2026-12-2${i}T21-05-07-DISK$i.json" 100000 "DISK$i"
done
hits=$("$catalogue" find --dir "$work/keep" '*report*' | wc -l)
counted=$(cat "$work"/keep/*.json | grep -c report)
size=$(du -sh "$work/keep" | cut -f1)
t_find=$(mean_piped "$catalogue find --dir $work/keep *report*")
t_grep=$(mean_piped "grep -c report $(echo "$work"/keep/*.json)")
m_find=$(peak "$catalogue" find --dir "$work/keep" '*report*')
m_tenth=$(peak "$catalogue" find --dir "$work/tenth" '*report*')
m_grep=$(peak grep -c report "$work"/keep/*.json)
r=$(ratio "$t_find" "$t_grep")
echo "find over 5,000,000 entries in 5 catalogues ($size; $hits hits, grep counts $counted lines)"
printf '  %-16s %8.3f s  %7s KiB\n' "catalogue find" "$t_find" "$m_find" "grep -c" "$t_grep" "$m_grep"
echo "  time find/grep -c: $r (target < 1: $(verdict "$r" 0.999))"
echo "  peak memory 5,000,000/500,000 entries: $(ratio "$m_find" "$m_tenth") (flat: about 1)"
rm -rf "$work/keep" "$work/tenth"

# 2. The 500,000-file tree of bench_walk.sh, catalogued and kept.
python3 - "$work/wide" <<'PY'
import os, sys
root = sys.argv[1]
for t in range(100):
    for s in range(200):
        d = os.path.join(root, "top%03d" % t, "sub%04d" % s if s else "")
        os.makedirs(d, exist_ok=True)
        for f in range(25):
            with open(os.path.join(d, "file%03d.dat" % f), "w") as out:
                out.write("x" * (f % 7))
PY
mkdir -p "$work/kept"
# Each run from a settled disk: a kept catalogue is saved safely (synced
# before it takes its name), and the writing back of the run before must
# not be charged to it.
mean_settled() {
    local json="$work/run.json"
    hyperfine -N --prepare "sh -c 'rm -f $work/kept/*; sync'" --warmup 2 --min-runs 5 --export-json "$json" "$1" \
        >/dev/null 2>&1
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$json"
}
t_print=$(mean_settled "env DOS_DRIVES=C=$work/wide DOS_LPT1=/dev/null $inventory C")
t_keep=$(mean_settled "env DOS_DRIVES=C=$work/wide DOS_LPT1=/dev/null INVENTORY_KEEP=$work/kept $inventory C")
m_print=$(peak env DOS_DRIVES="C=$work/wide" DOS_LPT1=/dev/null "$inventory" C)
m_keep=$(peak env DOS_DRIVES="C=$work/wide" DOS_LPT1=/dev/null INVENTORY_KEEP="$work/kept" "$inventory" C)
size=$(du -sh "$work/kept" | cut -f1)
r=$(ratio "$t_keep" "$t_print")
echo "inventory of 500,000 files in 20,000 directories (the keep folder at the end: $size)"
printf '  %-16s %8.3f s  %7s KiB\n' "printed" "$t_print" "$m_print" "printed and kept" "$t_keep" "$m_keep"
echo "  time kept/printed: $r (target <= 1.20: $(verdict "$r" 1.2))"
