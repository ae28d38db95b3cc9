#!/usr/bin/env bash
# tell on a 1 GiB topic file of about 2,000 topics, the chosen one near the
# end, beside grep, sed and rg (Debian package ripgrep; left out when
# missing) doing the same search and cat reading the file; then peak memory
# on a small file, the big one and one whose text is a single 50 MB line.
set -euo pipefail
tell="${BENCH_BIN:?BENCH_BIN must name the release bin folder}/tell"
work=$(mktemp -d /tmp/bench_tell.XXXXXX)
trap 'rm -rf "$work"' EXIT
runs=9

# Topics WORD0000 to WORD2009 of 7,000 lines each, DOS line ends.
awk -v topics=2010 -v lines=7000 'BEGIN {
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
have_rg=$(command -v rg >/dev/null && echo yes || echo no)
t_tell="" t_grep="" t_sed="" t_rg="" t_cat=""
for ((i = 0; i <= runs; i++)); do
    a=$(run_ms "$tell" WORD1999)
    b=$(run_ms grep -m1 '^@WORD1999' '@TELL.TXT')
    c=$(run_ms sed -n '/^@WORD1999/,/^@/p' '@TELL.TXT')
    d=$([ "$have_rg" = yes ] && run_ms rg -m1 '^@WORD1999' '@TELL.TXT' || echo 0)
    e=$(run_ms cat '@TELL.TXT')
    ((i == 0)) && continue
    t_tell=$(min_ms "$a" "$t_tell") t_grep=$(min_ms "$b" "$t_grep") t_sed=$(min_ms "$c" "$t_sed")
    t_rg=$(min_ms "$d" "$t_rg") t_cat=$(min_ms "$e" "$t_cat")
done
echo "topic file: ${size_mb} MB, 2010 topics, WORD1999 chosen (best of $runs runs)"
printf '  %-34s %8s ms\n' "tell WORD1999" "$t_tell" "grep -m1 '^@WORD1999'" "$t_grep" \
    "sed -n '/^@WORD1999/,/^@/p'" "$t_sed" "cat > /dev/null" "$t_cat"
[ "$have_rg" = yes ] && printf '  %-34s %8s ms\n' "rg -m1 '^@WORD1999'" "$t_rg"
awk -v t="$t_tell" -v g="$t_grep" -v s="$t_sed" 'BEGIN {
    printf "  tell/grep %.2f (target at most 2.00: %s)\n", t / g, t / g <= 2 ? "met" : "MISSED";
    printf "  tell/sed  %.2f (target below 1.00: %s)\n", t / s, t / s < 1 ? "met" : "MISSED";
}'
awk -v t="$t_tell" -v c="$t_cat" 'BEGIN { printf "  tell/cat  %.2f (target at most 1.30: %s)\n", t / c, t / c <= 1.3 ? "met" : "MISSED" }'
if [ "$have_rg" = yes ]; then
    awk -v t="$t_tell" -v r="$t_rg" 'BEGIN { printf "  tell/rg   %.2f (target at most 1.00: %s)\n", t / r, t / r <= 1 ? "met" : "MISSED" }'
else
    echo "  tell/rg   left out: rg is missing (apt-get install ripgrep)"
fi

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
