/*
 * Helpers for descriptor I/O that either turn errno into an InOutError for the path or hand the
 * result back for the caller to judge.
 */
#include "filesystem/RegularFile.h"

#include "text/Errors.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void RaiseInOutError(const QString &path)
{
    throw InOutError(errno, path);
}

int CloseDescriptor(int &fd)
{
    if (fd < 0)
        return 0;
    const int result = ::close(fd);
    // Reset even when close fails, so a second call returns 0 and cannot close a number reused
    // since.
    fd = -1;
    return result;
}

int NotRegularError(mode_t mode)
{
    return S_ISDIR(mode) ? EISDIR : EACCES;
}

void WriteAll(int fd, const char *data, qsizetype size, const QString &path)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            RaiseInOutError(path);
        }
        data += written;
        size -= written;
    }
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
