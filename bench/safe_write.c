/* The floor of an export: a plain program that writes the four export files
 * into each folder named, safely and nothing else (SafeWrite.h). The bytes
 * are those of the four files in MODEL, read once.
 *
 *   calvex-safe-write MODEL DIR...
 */
#include "SafeWrite.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static const char *const names[4]
    = {"QuantLinstp.txt", "QuantReg.txt", "QuantPhase.txt", "QuantGate.txt"};

static char *readModel(const char *folder, const char *name, size_t *size)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    FILE *file = fopen(path, "rb");
    if (!file)
        return NULL;
    char *bytes = NULL;
    size_t used = 0;
    size_t capacity = 0;
    for (;;) {
        if (used == capacity) {
            capacity = capacity ? 2 * capacity : 4096;
            bytes = realloc(bytes, capacity);
            if (!bytes)
                break;
        }
        const size_t got = fread(bytes + used, 1, capacity - used, file);
        if (got == 0)
            break;
        used += got;
    }
    fclose(file);
    *size = used;
    return bytes;
}

int main(int argc, char *argv[])
{
    if (argc < 3) {
        fprintf(stderr, "usage: calvex-safe-write MODEL DIR...\n");
        return 2;
    }
    char *bytes[4];
    size_t sizes[4];
    for (int k = 0; k < 4; ++k) {
        bytes[k] = readModel(argv[1], names[k], &sizes[k]);
        if (!bytes[k]) {
            fprintf(stderr, "calvex-safe-write: cannot read %s/%s\n", argv[1], names[k]);
            return 1;
        }
    }
    for (int i = 2; i < argc; ++i) {
        for (int k = 0; k < 4; ++k) {
            if (SafeWrite(argv[i], names[k], bytes[k], sizes[k]) != 0) {
                perror(argv[i]);
                return 1;
            }
        }
    }
    for (int k = 0; k < 4; ++k)
        free(bytes[k]);
    return 0;
}
