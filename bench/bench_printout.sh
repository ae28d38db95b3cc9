#!/usr/bin/env bash
# printout beside the usual ways to put a text file on PDF paper: a catalogue
# of 50,000 lines (what inventory prints for about 200,000 files) rendered by
# `printout -o`, and the same text by `enscript -f Courier7 | ps2pdf` and by
# `paps | ps2pdf` (the Pango renderer, for UTF-8 text); time, and printout's
# peak memory at 5,000 and 50,000 lines, which should be the same.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin=${BENCH_BIN:-$top/build/bench/bin}
printout="$bin/printout"
[ -x "$printout" ] || { echo "missing $printout (build the suite first)" >&2; exit 1; }
. "$top/scripts/packages.sh"
ensure_packages enscript ghostscript paps
for tool in hyperfine enscript paps ps2pdf /usr/bin/time python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/measure.sh"

# A catalogue as inventory prints it: its codes, the frame with its header,
# directory headings and rows of four files, the bottom border, form feed.
catalogue() {
    python3 - "$1" "$2" <<'PY'
import sys
lines, out = int(sys.argv[1]), sys.argv[2]
border = "+" + "-" * 87 + "+"
rows = [border,
        "|  " + "BENCHMARK".ljust(52) + "123456".rjust(6) + "K Free   VOL " + "BENCH".rjust(12) + "  |",
        "|" + " " * 75 + "24/12/2026" + "  |"]
n = 0
while len(rows) < lines - 1:
    if len(rows) % 40 == 3:
        rows.append("|  " + ("DIR%05d\\SUB" % len(rows)).ljust(85) + "|")
        continue
    cells = ""
    for _ in range(4):
        n += 1
        cells += ("F%07d.DAT" % n).ljust(12) + str(n * 37 % 9999999).rjust(7) + "  "
    rows.append("|   " + cells + "|")
rows.append(border)
with open(out, "wb") as f:
    f.write(b"\x0f\x1b0\r\n")
    for r in rows:
        f.write(r.encode("ascii") + b"\r\n")
    f.write(b"\x0c\r\n\x12\x1b2\r\n")
PY
}

for lines in 5000 50000; do
    catalogue "$lines" "$work/cat$lines.prn"
    # The peer gets the same lines as plain text.
    tr -d '\017\022\014' <"$work/cat$lines.prn" | sed -e 's/\x1b[02]//' -e 's/\r$//' >"$work/cat$lines.txt"
done

cat >"$work/paps.sh" <<SH
paps --font="Monospace 7" --paper=letter "$work/cat50000.txt" | ps2pdf - "$work/paps.pdf"
SH

"$printout" --paper letter -o "$work/out.pdf" "$work/cat50000.prn"
pages=$(python3 -c 'import re,sys; print(len(re.findall(rb"/Type\s*/Page\b", open(sys.argv[1],"rb").read())))' "$work/out.pdf")
echo "catalogue of 50000 lines: $(stat -c %s "$work/cat50000.prn") bytes; printout: $pages pages, $(stat -c %s "$work/out.pdf") bytes of PDF"

t_print=$(mean "$printout --paper letter -o $work/out.pdf $work/cat50000.prn")
t_peer=$(mean "bash -c 'enscript -q -M Letter -f Courier7 -o - $work/cat50000.txt | ps2pdf - $work/peer.pdf'")
# paps takes minutes over this catalogue: it is timed once.
t_paps=$(/usr/bin/time -f %e bash "$work/paps.sh" 2>&1 >/dev/null | tail -1)
m_print5=$(peak "$printout" --paper letter -o "$work/out5.pdf" "$work/cat5000.prn")
m_print50=$(peak "$printout" --paper letter -o "$work/out.pdf" "$work/cat50000.prn")
m_text50=$(peak "$printout" --text -o "$work/out.txt" "$work/cat50000.prn")
printf '  %-24s %8.3f s\n' "printout -o" "$t_print" "enscript | ps2pdf" "$t_peer" "paps | ps2pdf" "$t_paps"
echo "  time printout/(enscript | ps2pdf): $(ratio "$t_print" "$t_peer") (target < 1)"
echo "  time (paps | ps2pdf)/printout: $(ratio "$t_paps" "$t_print") (target > 1)"
echo "  peak memory printout, 5000 lines: $m_print5 KiB; 50000 lines: $m_print50 KiB (target < 51200, flat)"
echo "  peak memory printout --text, 50000 lines: $m_text50 KiB"
echo "  peak memory 50000/5000 lines: $(ratio "$m_print50" "$m_print5") (target about 1)"
