/*
 * Fills a temporary file in the target folder, then renames it, so the final name never shows a
 * half-written file.
 */
#include "SafeWrite.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int SafeWrite(const char *folder, const char *name, const char *bytes, size_t size)
{
    char path[4096];
    char temporary[4096];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    snprintf(temporary, sizeof temporary, "%s/.%s.tmp", folder, name);
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    size_t written = 0;
    while (written < size) {
        /* write may take fewer bytes than asked, hence the loop. */
        const ssize_t put = write(fd, bytes + written, size - written);
        if (put <= 0) {
            close(fd);
            return -1;
        }
        written += (size_t)put;
    }
    /* Flushed before the rename, or a crash could leave the name on missing bytes. */
    if (fsync(fd) != 0 || close(fd) != 0)
        return -1;
    return rename(temporary, path);
}
