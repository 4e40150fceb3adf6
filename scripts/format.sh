#!/usr/bin/env bash
# Checks that every C and C++ file of the tree is laid out as .clang-format
# says; with --fix, lays them out so. The planted fixtures of the include
# check keep their order on purpose (tests/layers-fixture/.clang-format).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_packages clang-format

mode=(--dry-run --Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)

cd "$ROOT"
git ls-files -z -- '*.c' '*.cpp' '*.h' ':!:tests/layers-fixture/*' |
    xargs -0 clang-format --style=file "${mode[@]}"
