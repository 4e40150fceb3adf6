# Shared by the set-up scripts: the Debian packages they need, and the build.
# shellcheck shell=bash

set -euo pipefail

# Under CI (CI=true) compiler warnings are errors.
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# Installs the packages that are missing: with apt-get when run as root,
# otherwise prints the exact command and stops.
require_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
    else
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libgl-dev fonts-liberation)
# The test suite also checks the installed desktop entry, circuit-file type,
# manual page and metainfo, compiles the pictures' TeX with quantikz (which
# needs latex-extra's packages), checks the pictures' PDF with qpdf and by
# drawing it with poppler's pdftoppm, and shows the window on a virtual X
# display with a window manager (where boxes are placed and the window's class
# read).
TEST_PACKAGES=(desktop-file-utils libxml2-utils shared-mime-info groff-base appstream
    texlive-latex-extra qpdf poppler-utils xvfb openbox x11-utils)
# The OpenQASM translations are read and simulated by an npm package, which
# needs Node.js and npm. A machine with a Node.js of its own that brings npm
# (not Debian's packages) keeps it: Debian's npm would not install beside it.
NODE_PACKAGES=(nodejs npm)
# The Debian package: CPack's DEB generator runs dpkg-shlibdeps (dpkg-dev) on
# the files that `file` calls ELF; then lintian and the validators check it.
PACKAGE_PACKAGES=(dpkg-dev file lintian appstream desktop-file-utils)

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$JOBS"
}

# install_qasm_reader BUILD: the OpenQASM reader and simulator the tests run
# the translations through, at the versions tests/qasm/package-lock.json
# pins, into BUILD/qasm-reader (npm ci: nothing global, the cache in there
# too). Left as it is when the lock file has not changed since.
install_qasm_reader() {
    local dir=$1/qasm-reader
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        require_packages "${NODE_PACKAGES[@]}"
    fi
    if [ -d "$dir/node_modules/quantum-circuit" ] \
        && cmp -s "$ROOT/tests/qasm/package-lock.json" "$dir/package-lock.json"; then
        return 0
    fi
    mkdir -p "$dir"
    cp "$ROOT/tests/qasm/package.json" "$ROOT/tests/qasm/package-lock.json" "$dir/"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error --cache "$dir/.npm-cache" </dev/null)
}

# private_home DIR: programs started from here keep their settings and caches
# in DIR, never in the user's home (Qt's file dialogs write their history).
private_home() {
    mkdir -p "$1/config" "$1/data" "$1/cache"
    export HOME="$1" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" XDG_CACHE_HOME="$1/cache"
}
