#!/usr/bin/env bash
# Builds the editor and runs the whole test suite on Qt's offscreen platform.
# Under CI (CI=true) compiler warnings are errors.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALVEX_WERROR=$WERROR
install_qasm_reader "$ROOT/build"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$ROOT/build" --output-on-failure -j "$JOBS"
