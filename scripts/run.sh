#!/usr/bin/env bash
# Builds the editor and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages "${BUILD_PACKAGES[@]}"
configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$ROOT/build/calvex" "$@"
