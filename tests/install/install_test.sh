#!/usr/bin/env bash
# The suite as installed: `cmake --install` with DESTDIR into a temporary
# prefix, the installed menu run there with the checkout and the build out of
# reach, every manual page rendered, and the Debian package of the same
# files.
#
# install_test.sh SOURCE_DIR BUILD_DIR VERSION CMAKE CPACK
set -euo pipefail
source_dir=$1 build_dir=$2 version=$3 cmake=$4 cpack=$5
skip=77
programs=(catalogue describe inventory menu printout tell velcmd)
pages=(catalogue.1 describe.1 inventory.1 menu.1 printout.1 tell.1 velcmd.1 velmoria-files.5)

for tool in man dpkg-deb dpkg-shlibdeps dpkg-architecture; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is missing (scripts/packages.sh lists the test's packages: man-db, dpkg-dev)"
        exit $skip
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dest=$work/dest
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

echo "== cmake --install with DESTDIR=$dest, prefix /usr"
DESTDIR=$dest "$cmake" --install "$build_dir" --prefix /usr >"$work/install.log" || {
    cat "$work/install.log"
    fail "cmake --install failed"
    exit 1
}
installed=$(cd "$dest" && find . \( -type f -o -type l \) | sed 's|^\.||' | sort)
echo "$installed"

expected=$(
    for p in "${programs[@]}"; do echo "/usr/bin/$p"; done
    echo /usr/bin/rmenu /usr/share/man/man1/rmenu.1.gz | tr ' ' '\n'
    for page in "${pages[@]}"; do echo "/usr/share/man/man${page##*.}/$page.gz"; done
    for doc in README.md changelog.gz copyright; do echo "/usr/share/doc/velmoria/$doc"; done
)
expected=$(sort <<<"$expected")
if [ "$installed" != "$expected" ]; then
    fail "the installed files are not the suite's programs, pages and doc:"
    diff <(echo "$expected") <(echo "$installed") || true
fi
[ "$(readlink "$dest/usr/bin/rmenu")" = menu ] || fail "/usr/bin/rmenu is not a link to menu"
grep -q "no licence has been chosen" <(tr '\n' ' ' <"$dest/usr/share/doc/velmoria/copyright" | tr 'A-Z' 'a-z') ||
    fail "the copyright file does not say that no licence has been chosen"

echo "== the installed menu --version, the checkout and the build out of reach"
# A private mount namespace lays empty file systems over the checkout and the
# build (root, or an ordinary user where user namespaces are allowed).
hide=()
if unshare --mount true 2>/dev/null; then
    hide=(unshare --mount)
elif unshare --user --map-root-user --mount true 2>/dev/null; then
    hide=(unshare --user --map-root-user --mount)
fi
run_hidden() {
    if [ ${#hide[@]} -eq 0 ]; then
        (cd "$work" && env -i PATH=/usr/bin:/bin "$@")
        return
    fi
    "${hide[@]}" sh -c '
        source_dir=$1 build_dir=$2
        shift 2
        # The build first: it may lie inside the checkout.
        mount -t tmpfs none "$build_dir" && mount -t tmpfs none "$source_dir" || exit 99
        [ -z "$(ls -A "$source_dir")" ] && { [ ! -e "$build_dir" ] || [ -z "$(ls -A "$build_dir")" ]; } || exit 99
        cd /tmp && exec env -i PATH=/usr/bin:/bin "$@"' sh "$source_dir" "$build_dir" "$@"
}
[ ${#hide[@]} -gt 0 ] || echo "note: no mount namespace here, so the checkout stays readable; running with a cleared environment from $work"
for p in "${programs[@]}"; do
    set +e
    answer=$(run_hidden "$dest/usr/bin/$p" --version 2>&1)
    code=$?
    set -e
    [ $code -ne 99 ] || {
        fail "the checkout could not be hidden"
        break
    }
    if [ "$answer" != "$p (Velmoria suite) $version" ] || [ $code -ne 0 ]; then
        fail "installed $p --version gave \"$answer\" (exit $code), not \"$p (Velmoria suite) $version\""
    else
        echo "$answer"
    fi
done

echo "== man -l of every installed page"
for page in "${pages[@]}"; do
    file=$dest/usr/share/man/man${page##*.}/$page.gz
    [ -f "$file" ] || continue
    if ! MANWIDTH=80 man -l "$file" >"$work/page.txt" 2>"$work/page.err"; then
        fail "man -l $page failed"
    fi
    if [ -s "$work/page.err" ]; then
        fail "man -l $page warns:"
        cat "$work/page.err"
    fi
    # groff's own warnings, which man leaves out.
    if ! zcat "$file" | groff -man -ww -z 2>"$work/page.err" || [ -s "$work/page.err" ]; then
        fail "groff -man -ww warns on $page:"
        cat "$work/page.err"
    fi
    name=${page%.*}
    grep -q "^NAME" "$work/page.txt" && grep -qi "^ *$name *[-‐]" "$work/page.txt" ||
        fail "$page renders without its NAME line"
    echo "$page: $(wc -l <"$work/page.txt") lines"
done

echo "== cpack -G DEB"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$work/package/velmoria_${version}_${arch}.deb
if ! "$cpack" -G DEB -B "$work/package" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G DEB failed"
elif [ ! -f "$deb" ]; then
    fail "cpack made no $(basename "$deb"):"
    ls "$work/package"
else
    packaged=$(dpkg-deb --contents "$deb" | awk '{ print $6 }' | grep -v '/$' | sed 's|^\./|/|' | sort)
    if [ "$packaged" != "$installed" ]; then
        fail "the package does not hold exactly the installed files:"
        diff <(echo "$installed") <(echo "$packaged") || true
    fi
    depends=$(dpkg-deb --field "$deb" Depends)
    echo "Depends: $depends"
    for needed in libc6 fonts-dejavu-core; do
        grep -qw "$needed" <<<"$depends" || fail "the package does not depend on $needed"
    done
    [ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
    # Installed and purged for real, in a root of its own: the maintainer
    # scripts are run there without a chroot, as DPKG_ROOT tells add-shell.
    root=$work/root
    mkdir -p "$root/etc" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    printf '/bin/sh\n' >"$root/etc/shells"
    dpkg_here=(dpkg --root="$root" --force-script-chrootless --force-depends --force-not-root --log=/dev/null)
    if ! "${dpkg_here[@]}" --install "$deb" >"$work/dpkg.log" 2>&1; then
        cat "$work/dpkg.log"
        fail "dpkg --install of the package failed"
    else
        [ "$(readlink "$root/usr/bin/rmenu")" = menu ] || fail "rmenu is not installed as a link to menu"
        grep -qx /usr/bin/rmenu "$root/etc/shells" || fail "/usr/bin/rmenu is not in /etc/shells after install"
        if ! "${dpkg_here[@]}" --purge velmoria >"$work/dpkg.log" 2>&1; then
            cat "$work/dpkg.log"
            fail "dpkg --purge of the package failed"
        fi
        ! grep -q rmenu "$root/etc/shells" || fail "rmenu is still in /etc/shells after purge"
        grep -qx /bin/sh "$root/etc/shells" || fail "the purge took other shells out of /etc/shells"
        echo "rmenu in /etc/shells after install, not after purge"
    fi
    if command -v lintian >/dev/null; then
        set +e
        lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1
        code=$?
        set -e
        # Run as root, lintian says so first; that is no finding.
        grep -v 'running with root privileges' "$work/lintian.log" || true
        [ $code -eq 0 ] && ! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors (exit $code)"
    else
        echo "note: lintian is missing, the package was not checked by it"
    fi
fi

[ $failures -eq 0 ] || exit 1
echo "installed, rendered and packaged"
