#!/usr/bin/env bash
# Builds the library, the program and the whole test suite with
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs the
# suite there. LeakSanitizer is on; tests/lsan.supp only names leaks inside
# Qt and the system libraries. Any report fails the script.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build="$ROOT/build-asan"
sanitizers="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"

configure_and_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALVEX_WERROR=$WERROR \
    -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
install_qasm_reader "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"
ctest --test-dir "$build" --output-on-failure -j "$JOBS"
