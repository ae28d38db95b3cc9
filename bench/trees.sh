# Sourced by the bench parts: the generated trees they walk.

# make_wide DIR TOPS DIRS FILES: TOPS directories, each with DIRS-1
# subdirectories, every one of them holding FILES files of a few bytes.
make_wide() {
    python3 - "$1" "$2" "$3" "$4" <<'PY'
import os, sys
root, tops, dirs, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
def fill(d):
    os.makedirs(d, exist_ok=True)
    for f in range(files):
        with open(os.path.join(d, "file%03d.dat" % f), "w") as out:
            out.write("x" * (f % 7))
for t in range(tops):
    top = os.path.join(root, "top%03d" % t)
    fill(top)
    for s in range(dirs - 1):
        fill(os.path.join(top, "sub%04d" % s))
PY
}

# make_deep DIR: 100 chains of 24 nested directories of 24 files each.
make_deep() {
    python3 - "$1" <<'PY'
import os, sys
root = sys.argv[1]
for c in range(100):
    d = os.path.join(root, "chain%03d" % c)
    for level in range(24):
        d = os.path.join(d, "level%02d" % level)
        os.makedirs(d)
        for f in range(24):
            with open(os.path.join(d, "f%02d.txt" % f), "w") as out:
                out.write("y" * f)
PY
}

# make_flat DIR COUNT: DIR/FILES holding COUNT empty files.
make_flat() {
    python3 - "$1" "$2" <<'PY'
import os, sys
d = os.path.join(sys.argv[1], "FILES")
os.makedirs(d)
for i in range(int(sys.argv[2])):
    os.close(os.open(os.path.join(d, "f%07d.dat" % i), os.O_CREAT | os.O_WRONLY, 0o644))
PY
}
