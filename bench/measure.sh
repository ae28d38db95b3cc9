# Sourced by the bench parts: measuring helpers they share. Expects $work, a
# scratch folder the part removes when it ends.

# A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / b }'; }

# Mean seconds of one command over repeated runs, measured by hyperfine.
mean() {
    local json="$work/run.json"
    hyperfine -N --warmup 2 --min-runs 5 --export-json "$json" "$1" >/dev/null 2>&1
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$json"
}

# Peak resident memory of a command, in KiB.
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

# The getdents64 and stat-family calls of a command and its children: "reads stats".
calls() {
    strace -f -c -o "$work/calls.txt" "$@" >/dev/null
    awk '$NF == "getdents64" { g = $4 } $NF ~ /stat/ { s += $4 } END { printf "%d %d\n", g, s }' "$work/calls.txt"
}
