#!/usr/bin/env bash
# tell on a 200 MB topic file of about 2,000 topics, the chosen one near the
# end, beside grep and sed doing the same search; then peak memory on a small
# file, the big one and one whose text is a single 50 MB line.
set -euo pipefail
tell="${BENCH_BIN:?BENCH_BIN must name the release bin folder}/tell"
work=$(mktemp -d /tmp/bench_tell.XXXXXX)
trap 'rm -rf "$work"' EXIT
runs=9

# Topics WORD0000 to WORD2009 of 1,300 lines each, DOS line ends.
awk -v topics=2010 -v lines=1300 'BEGIN {
    printf "/G options line\r\nOpening section of the generated topic file.\r\n";
    for (t = 0; t < topics; t++) {
        printf "@WORD%04d topic number %d\r\n", t, t;
        for (l = 0; l < lines; l++)
            printf "Line %d of topic %d: the quick brown fox jumps over the lazy dog again.\r\n", l, t;
    }
}' >"$work/@TELL.TXT"
mkdir "$work/small" "$work/long"
printf 'o\r\nintro\r\n@WORD1999\r\nshort topic\r\n' >"$work/small/@TELL.TXT"
{ printf 'o\r\n'; head -c 50000000 /dev/zero | tr '\0' x; printf '\r\n@WORD1999\r\nafter the long line\r\n'; } >"$work/long/@TELL.TXT"
size_mb=$(( $(stat -c %s "$work/@TELL.TXT") / 1000000 ))

# Without a controlling terminal tell writes to standard output, like the
# others. One run of a command, in milliseconds.
run_ms() {
    local start=$EPOCHREALTIME
    setsid -w "$@" >/dev/null
    awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (e - s) * 1000 }'
}
min_ms() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }

cd "$work"
expected=$(sed -n '/^@WORD1999/,/^@/p' '@TELL.TXT' | sed -e '1s/^@//' -e '$d' | tr -d '\r')
shown=$(setsid -w "$tell" word1999 | tail -n +4 | tr -d '\r')
[ "$shown" = "$expected" ] && echo "tell shows the same topic as sed: yes" || { echo "tell shows the same topic as sed: NO"; exit 1; }

# The three take turns, so a busy machine slows them alike; the first round
# only warms the page cache.
t_tell="" t_grep="" t_sed=""
for ((i = 0; i <= runs; i++)); do
    a=$(run_ms "$tell" WORD1999)
    b=$(run_ms grep -m1 '^@WORD1999' '@TELL.TXT')
    c=$(run_ms sed -n '/^@WORD1999/,/^@/p' '@TELL.TXT')
    ((i == 0)) && continue
    t_tell=$(min_ms "$a" "$t_tell") t_grep=$(min_ms "$b" "$t_grep") t_sed=$(min_ms "$c" "$t_sed")
done
echo "topic file: ${size_mb} MB, 2010 topics, WORD1999 chosen (best of $runs runs)"
printf '  %-34s %8s ms\n' "tell WORD1999" "$t_tell" "grep -m1 '^@WORD1999'" "$t_grep" \
    "sed -n '/^@WORD1999/,/^@/p'" "$t_sed"
awk -v t="$t_tell" -v g="$t_grep" -v s="$t_sed" 'BEGIN {
    printf "  tell/grep %.2f (target at most 2.00: %s)\n", t / g, t / g <= 2 ? "met" : "MISSED";
    printf "  tell/sed  %.2f (target below 1.00: %s)\n", t / s, t / s < 1 ? "met" : "MISSED";
}'

peak_kb() { (cd "$1" && /usr/bin/time -f %M setsid -w "$tell" WORD1999 2>&1 >/dev/null | tail -n 1); }
m_small=$(peak_kb "$work/small")
m_big=$(peak_kb "$work")
m_long=$(peak_kb "$work/long")
echo "peak memory (maximum resident set size):"
printf '  %-34s %8s kB\n' "small topic file" "$m_small" "${size_mb} MB topic file" "$m_big" \
    "50 MB line before the topic" "$m_long"
awk -v a="$m_small" -v b="$m_big" -v c="$m_long" 'BEGIN {
    m = b > c ? b : c;
    printf "  growth over the small file: %d kB (flat: %s)\n", m - a, m - a < 1024 ? "yes" : "NO";
}'
