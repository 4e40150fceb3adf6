#!/usr/bin/env bash
# Builds the benchmark program in build-bench and runs it twice: on Qt's
# offscreen platform, and on a virtual X display (Xvfb), where it also times
# the cold start under X. Each run ends with a table of the measures, their
# floors, ratios and goals. Before that it installs the program into a
# scratch prefix and checks every installed file (desktop/CheckInstall.cmake).
#
#   bash scripts/bench.sh           full runs: medians of 25 repetitions (41 pairs
#                                   of cold starts)
#   bash scripts/bench.sh --quick   CI: everything once, briefly; timings are
#                                   not judged and never fail the run
# CALVEX_BENCH_QUICK=1 does the same as --quick. Other arguments are passed to
# the benchmark program (for example --benchmark_filter=cold).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

quick=0
[ -n "${CALVEX_BENCH_QUICK:-}" ] && [ "${CALVEX_BENCH_QUICK}" != 0 ] && quick=1
args=()
for arg in "$@"; do
    if [ "$arg" = "--quick" ]; then
        quick=1
    else
        args+=("$arg")
    fi
done
[ "$quick" = 1 ] && args+=(--quick)

require_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev xvfb xauth \
    desktop-file-utils libxml2-utils shared-mime-info

configure_and_build "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCALVEX_WERROR=$WERROR -DCALVEX_BUILD_BENCH=ON -DCALVEX_BUILD_TESTS=OFF

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake -DBUILD_DIR="$ROOT/build-bench" -DPREFIX="$prefix" -P "$ROOT/desktop/CheckInstall.cmake"

bench="$ROOT/build-bench/bench/calvex-bench"
private_home "$ROOT/build-bench/home"

echo "== offscreen =="
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$bench" "${args[@]}"

echo "== Xvfb =="
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$bench" "${args[@]}"
