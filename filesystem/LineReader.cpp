#include "filesystem/LineReader.h"

#include "filesystem/RegularFile.h"
#include "text/Errors.h"
#include "text/FileNames.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kChunkSize = 128 * 1024;
// From this size on, a buffer's pages cost more to fault in one by one than
// the read that fills them.
constexpr qsizetype kLargeBuffer = 2 * 1024 * 1024;

// Asks for a large buffer's pages at once, and in huge pages where the system
// gives them; a system that cannot only faults them in as it goes.
void prepareLargeBuffer(char *data, qsizetype size)
{
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (at + page - 1) & ~(page - 1);
    const std::uintptr_t last = (at + std::uintptr_t(size)) & ~(page - 1);
    if (last <= first)
        return;
    void *start = reinterpret_cast<void *>(first);
    ::madvise(start, last - first, MADV_HUGEPAGE);
    ::madvise(start, last - first, MADV_POPULATE_WRITE);
}

// Opens path with flags once it is known to be a regular file, and checks
// again on the descriptor, so a pipe swapped in meanwhile cannot make the
// open wait (O_NONBLOCK) or be used. The file's size goes to size.
int openRegular(const QByteArray &path, int flags, const QString &shown, qsizetype &size)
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
    size = qsizetype(info.st_size);
    return fd;
}

} // namespace

LineReader::LineReader(const QString &path, qsizetype wholeUpTo)
    : m_path(path)
{
    const QByteArray name = FileNameBytes(path);
    struct stat info;
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw InOutError(NotRegularError(info.st_mode), path);
    qsizetype size = 0;
    m_fd = openRegular(name, O_RDONLY, path, size);
    if (size > 0 && size <= wholeUpTo)
        m_wholeSize = size;
    else
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

LineReader::LineReader(const QByteArray &bytes, qsizetype wholeUpTo)
    : m_eof(true)
{
    // The lines' ends are marked in the buffer: ours, never the caller's.
    if (!bytes.isEmpty() && bytes.size() <= wholeUpTo) {
        m_chunk = QByteArray(bytes.constData(), bytes.size());
        m_whole = true;
    } else {
        m_chunk = bytes;
    }
}

LineReader::~LineReader()
{
    CloseDescriptor(m_fd);
}

bool LineReader::fill()
{
    // The first read of a small file takes it whole; lines handed out may
    // still share that buffer, so what follows goes into a new one.
    const qsizetype size = m_wholeSize > 0 ? m_wholeSize : kChunkSize;
    m_whole = m_wholeSize > 0;
    m_wholeSize = 0;
    if (m_chunk.isDetached())
        m_chunk.resize(size);
    else
        m_chunk = QByteArray(size, Qt::Uninitialized);
    if (m_whole && size >= kLargeBuffer)
        prepareLargeBuffer(m_chunk.data(), size);
    m_pos = 0;
    for (;;) {
        const ssize_t got = ::read(m_fd, m_chunk.data(), std::size_t(size));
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

QByteArray LineReader::sharedLine(qsizetype from, qsizetype size)
{
    // Every line handed out ends before this byte (its CR or LF, or one it
    // was cut before), so its terminator changes no line's bytes.
    char *bytes = const_cast<char *>(m_chunk.constData());
    bytes[from + size] = '\0';
    QByteArray::DataPointer &whole = m_chunk.data_ptr();
    whole.d_ptr()->ref();
    return QByteArray(QByteArray::DataPointer(whole.d_ptr(), bytes + from, size));
}

bool LineReader::readLine(QByteArray &line, qsizetype keep, bool &cut)
{
    line.clear();
    cut = false;
    bool any = false;
    for (;;) {
        if (m_pos >= m_chunk.size()) {
            if (m_eof || !fill())
                break;
        }
        const bool starts = !any;
        any = true;
        const char *base = m_chunk.constData();
        const char *begin = base + m_pos;
        const char *end = base + m_chunk.size();
        const char *lf
            = static_cast<const char *>(std::memchr(begin, '\n', std::size_t(end - begin)));
        const char *stop = lf ? lf : end;
        // A whole line in the whole buffer with no CR but the one before its
        // LF is shared, not copied.
        if (m_whole && starts && (lf || m_eof)) {
            const auto *cr
                = static_cast<const char *>(std::memchr(begin, '\r', std::size_t(stop - begin)));
            if (!cr || cr == stop - 1) {
                qsizetype size = (cr ? cr : stop) - begin;
                if (size > keep) {
                    size = keep;
                    cut = true;
                }
                if (size > 0) // an empty line stays null, as a copied one
                    line = sharedLine(m_pos, size);
                m_pos = (stop - base) + (lf ? 1 : 0);
                return true;
            }
        }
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
        m_pos = (stop - base) + (lf ? 1 : 0);
        if (lf)
            break;
    }
    // A line read across chunks has grown room past its end; kept, that room
    // could add half again to a large circuit.
    if (line.capacity() - line.size() > 64)
        line = QByteArray(line.constData(), line.size());
    return any;
}

void LineReader::close()
{
    if (CloseDescriptor(m_fd) != 0)
        RaiseInOutError(m_path);
}
