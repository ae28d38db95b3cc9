# Sourced by the set-up scripts: makes sure the Debian packages they need are
# installed. As root the missing ones are installed; otherwise they are named
# and the script stops.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "These Debian packages are needed and missing: ${missing[*]}" >&2
        if command -v sudo >/dev/null 2>&1; then
            echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        else
            echo "Install them as root with: apt-get install ${missing[*]}" >&2
        fi
        exit 1
    fi
    echo "Installing ${missing[*]} ..."
    export DEBIAN_FRONTEND=noninteractive
    if ! apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1; then
        apt-get update -qq >/dev/null 2>&1 || true
        apt-get install -y -qq "${missing[@]}" >/dev/null || {
            echo "Could not install: ${missing[*]}" >&2
            exit 1
        }
    fi
}

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libncurses-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core libpaper-dev)
TEST_PACKAGES=(clang-format libgtest-dev libgmock-dev libvterm-dev poppler-utils dpkg-dev man-db lintian cups printer-driver-cups-pdf attr ncdu python3-html5lib)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
