#ifndef CALVEX_BENCH_SAFE_WRITE_H
#define CALVEX_BENCH_SAFE_WRITE_H

/* The floor of every write: a plain safe write in C and nothing else, the
 * bytes to a temporary name beside the file, flushed to the disk and renamed
 * over its name. 0, or -1 with errno. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

int SafeWrite(const char *folder, const char *name, const char *bytes, size_t size);

#ifdef __cplusplus
}
#endif

#endif
