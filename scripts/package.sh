#!/usr/bin/env bash
# Builds the Debian package build-deb/calvex_<version>_<arch>.deb with CPack,
# with Debian's compiler and linker flags, and checks it: lintian finds no
# error, the software-centre entry and the desktop entry validate.
#
#   bash scripts/package.sh                   build and check the package
#   bash scripts/package.sh --install-check   CI, as root: also install it with
#       apt-get, run the installed program, compare `dpkg -L calvex` with what
#       `cmake --install` lays out, purge it and check that nothing is left.
#       Refuses to run where calvex is installed already.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

fail() {
    echo "package.sh: $*" >&2
    exit 1
}

install_check=0
case "${1:-}" in
"") ;;
--install-check) install_check=1 ;;
*)
    echo "usage: bash scripts/package.sh [--install-check]" >&2
    exit 2
    ;;
esac

require_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"

dir=$ROOT/build-deb
# Debian's flags, as its own packages are built (hardening among them); run
# from the source folder so the recorded paths are relative to it.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cd "$ROOT" || exit 1
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
rm -f "$dir"/calvex_*.deb
configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DCALVEX_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags"
(cd "$dir" && cpack -G DEB)

debs=("$dir"/calvex_*.deb)
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
if [ "${#debs[@]}" != 1 ] || [ "$deb" != "$dir/calvex_${version}_$(dpkg --print-architecture).deb" ]; then
    fail "expected one calvex_${version}_<arch>.deb in $dir, found: ${debs[*]}"
fi
echo "== $deb"
dpkg-deb --info "$deb"

echo "== lintian"
lintian --display-info --fail-on error "$deb"

echo "== the package's own files"
unpacked=$dir/unpacked
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate-tree --no-net "$unpacked"
# The loader's search paths of every file in it: absolute, outside the build.
cmake -DFOLDERS="$unpacked" -DREADELF="$(command -v readelf)" -DBUILD_TREES="$dir;$ROOT" \
    -P "$ROOT/tests/CheckSearchPaths.cmake"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop

[ "$install_check" = 1 ] || exit 0

[ "$(id -u)" -eq 0 ] || fail "--install-check installs the package: run it as root"
if dpkg-query -W -f='${Status}' calvex 2>/dev/null | grep -q 'ok installed'; then
    fail "calvex is installed on this machine already; not touching it"
fi

# What the install rules lay out under /usr: the package must hold exactly that.
staged=$dir/staged
rm -rf "$staged"
DESTDIR=$staged cmake --install "$dir" >/dev/null
layout=$(cd "$staged" && find . ! -type d | sed 's|^\.||' | sort)

scratch=$(mktemp -d)
purge() {
    if dpkg-query -W -f='${Status}' calvex 2>/dev/null | grep -q 'ok installed'; then
        apt-get purge -y -qq calvex >/dev/null
    fi
    rm -rf "$scratch"
}
trap purge EXIT

echo "== apt-get install"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# What it depends on, not what it recommends (the Wayland plugin and its
# compositor libraries), which nothing here uses.
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-wayland ] || fail "the package does not recommend qt6-wayland"
(cd "$dir" && apt-get install -y -qq --no-install-recommends ./calvex_*.deb)

echo "== the installed program"
[ "$(command -v calvex)" = /usr/bin/calvex ] || fail "calvex is not found as /usr/bin/calvex"
# No display: the command line must not need one.
run_installed() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/calvex "$@"; }
run_installed --version | tee "$scratch/version"
[ "$(cat "$scratch/version")" = "calvex $version" ] || fail "--version does not say calvex $version"
# The installed program writes what the one just built writes.
mkdir "$scratch/installed" "$scratch/built"
for side in installed built; do
    cp "$ROOT/fuzz/corpus/circuitfile/two-by-three.orv" "$scratch/$side/"
done
(cd "$scratch/installed" && run_installed --export two-by-three.orv) | tee "$scratch/export.out"
[ "$(cat "$scratch/export.out")" = "two-by-three.orv: 1 EDB and 2 CBB set to default" ] ||
    fail "--export does not report the fill counts of two-by-three.orv"
(cd "$scratch/built" && env -u DISPLAY -u WAYLAND_DISPLAY "$dir/calvex" --export two-by-three.orv >/dev/null)
for file in QuantLinstp.txt QuantReg.txt QuantPhase.txt QuantGate.txt; do
    cmp "$scratch/installed/$file" "$scratch/built/$file" ||
        fail "the installed program's $file differs from the build's"
done
# The PNG is drawn by the window's part, which the program becomes from
# /usr/libexec/calvex: an install that lost it would still export.
(cd "$scratch/installed" && run_installed --picture two-by-three.orv --output p.png) ||
    fail "the installed program does not draw a PNG (its window's part)"
(cd "$scratch/built" && env -u DISPLAY -u WAYLAND_DISPLAY "$dir/calvex" --picture two-by-three.orv --output p.png)
cmp "$scratch/installed/p.png" "$scratch/built/p.png" ||
    fail "the installed program's PNG differs from the build's"

echo "== dpkg -L calvex against the install layout"
listed=$(dpkg -L calvex | while read -r path; do [ -d "$path" ] || echo "$path"; done | sort)
if [ "$listed" != "$layout" ]; then
    diff <(echo "$layout") <(echo "$listed") >&2 || true
    fail "the package's files differ from the install layout (< layout, > package)"
fi
while read -r path; do
    [ -e "$path" ] || fail "$path is listed but not installed"
done <<<"$listed"
echo "$(wc -l <<<"$listed") files, as laid out"
# Debian's triggers took the type in, so the check after purging means something.
if [ -f /usr/share/mime/globs2 ] && ! grep -q ':application/x-calvex-circuit:\*\.orv' /usr/share/mime/globs2; then
    fail "installed, *.orv does not map to the circuit type"
fi

echo "== apt-get purge"
apt-get purge -y -qq calvex
left=()
while read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    fi
done <<<"$listed"
if [ -d /usr/share/doc/calvex ]; then
    left+=(/usr/share/doc/calvex)
fi
status=$(dpkg-query -W -f='${Status}' calvex 2>/dev/null || true)
case "$status" in
"" | *not-installed) ;;
*) left+=("dpkg's record of it ($status)") ;;
esac
if [ -f /usr/share/mime/globs2 ] && grep -q 'application/x-calvex-circuit' /usr/share/mime/globs2; then
    left+=("*.orv in the MIME database")
fi
if [ -f /usr/share/applications/mimeinfo.cache ] && grep -q 'calvex' /usr/share/applications/mimeinfo.cache; then
    left+=("calvex in the desktop database")
fi
[ ${#left[@]} -eq 0 ] || fail "left after purge: ${left[*]}"
echo "package.sh: installed, ran, and purged without a trace"
