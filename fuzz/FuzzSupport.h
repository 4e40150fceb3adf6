#pragma once

// What the fuzz targets share: a failed check that libFuzzer keeps as a
// crash.

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzFail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
