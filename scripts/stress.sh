#!/usr/bin/env bash
# The file layer's long runs, too long for the suite: eight exports into one
# folder at once for 100 rounds with readers checking every file they read,
# and, for each kind of save, 100 kills by each of three signals (the
# process alone and its whole group; with and without unnamed temporaries). Any torn or mixed file, or
# any temporary left, fails.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_and_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALVEX_WERROR=$WERROR
export QT_QPA_PLATFORM=offscreen
# A private home, as CTest gives every test.
home="$ROOT/build/tests/home"
mkdir -p "$home/config" "$home/data" "$home/cache"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" LC_ALL=C.UTF-8
CALVEX_TEST_ROUNDS=100 "$ROOT/build/tests/tst_commandlinefaults" concurrentExports
CALVEX_TEST_KILLS=100 "$ROOT/build/tests/tst_killedsaves" killedSave
