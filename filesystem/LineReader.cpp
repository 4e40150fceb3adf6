#include "filesystem/LineReader.h"

#include "filesystem/RegularFile.h"
#include "text/Errors.h"
#include "text/FileNames.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kChunkSize = 128 * 1024;

// Opens path with flags once it is known to be a regular file, and checks
// again on the descriptor, so a pipe swapped in meanwhile cannot make the
// open wait (O_NONBLOCK) or be used.
int openRegular(const QByteArray &path, int flags, const QString &shown)
{
    const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A socket that took the place of a file, or a loop of links.
        throw InOutError(errno == ENXIO || errno == ELOOP ? EACCES : errno, shown);
    }
    struct stat info;
    const int error = ::fstat(fd, &info) != 0 ? errno
        : S_ISREG(info.st_mode)               ? 0
                                              : NotRegularError(info.st_mode);
    if (error != 0) {
        ::close(fd);
        throw InOutError(error, shown);
    }
    return fd;
}

} // namespace

LineReader::LineReader(const QString &path)
    : m_path(path)
{
    const QByteArray name = FileNameBytes(path);
    struct stat info;
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw InOutError(NotRegularError(info.st_mode), path);
    m_fd = openRegular(name, O_RDONLY, path);
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

LineReader::LineReader(const QByteArray &bytes)
    : m_chunk(bytes)
    , m_eof(true)
{ }

LineReader::~LineReader()
{
    CloseDescriptor(m_fd);
}

bool LineReader::fill()
{
    m_chunk.resize(kChunkSize);
    m_pos = 0;
    for (;;) {
        const ssize_t got = ::read(m_fd, m_chunk.data(), std::size_t(kChunkSize));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            m_chunk.clear();
            throw InOutError(error, m_path);
        }
        m_chunk.resize(got);
        m_eof = got == 0;
        return !m_eof;
    }
}

bool LineReader::readLine(QByteArray &line, qsizetype keep, bool &cut)
{
    line.clear();
    cut = false;
    bool any = false;
    for (;;) {
        if (m_pos >= m_chunk.size()) {
            if (m_eof || !fill())
                return any;
        }
        any = true;
        const char *begin = m_chunk.constData() + m_pos;
        const char *end = m_chunk.constData() + m_chunk.size();
        const char *lf
            = static_cast<const char *>(std::memchr(begin, '\n', std::size_t(end - begin)));
        const char *stop = lf ? lf : end;
        // Whole runs between CRs at a time; once the line is full, the rest
        // is only looked through for its end.
        for (const char *p = begin; p < stop && !cut;) {
            const auto *cr = static_cast<const char *>(std::memchr(p, '\r', std::size_t(stop - p)));
            const char *runEnd = cr ? cr : stop;
            const qsizetype room = keep - line.size();
            if (runEnd - p > room) {
                line.append(p, room);
                cut = true;
                break;
            }
            line.append(p, runEnd - p);
            p = cr ? cr + 1 : stop;
        }
        m_pos = (stop - m_chunk.constData()) + (lf ? 1 : 0);
        if (lf)
            return true;
    }
}

void LineReader::close()
{
    if (CloseDescriptor(m_fd) != 0)
        RaiseInOutError(m_path);
}
