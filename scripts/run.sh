#!/usr/bin/env bash
# Builds the editor alone (scripts/test.sh builds the rest) and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages "${BUILD_PACKAGES[@]}"
cmake -S "$ROOT" -B "$ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$ROOT/build" -j "$JOBS" --target calvex-editor
exec "$ROOT/build/calvex" "$@"
