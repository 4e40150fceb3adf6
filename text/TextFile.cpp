/*
 * Moves bytes between files and memory through raw descriptors, turning errno into InOutError at
 * the point of failure. TextFileWriter gathers output in a buffer and writes in place, so an error
 * may surface only at a later write or at close(). TextFileReader refills one chunk at a time and
 * cuts lines from it. SafeFileWriter writes straight to a temporary file, which takes the target's
 * name only in commit(). In all three, a descriptor of -1 means closed.
 */
#include "text/TextFile.h"

#include "text/Errors.h"
#include "text/TextCodec.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qsizetype kChunkSize = 64 * 1024;

// Reads errno, so it must directly follow the failed call; code that has to clean up first saves
// errno and throws by itself.
[[noreturn]] void raise(const QString &path)
{
    throw InOutError(errno, path);
}

int closeDescriptor(int &fd)
{
    if (fd < 0)
        return 0;
    const int result = ::close(fd);
    // Cleared even when close() failed, so neither a later close() nor the destructor closes a
    // number that may by then belong to another file.
    fd = -1;
    return result;
}

} // namespace

void WriteAll(int fd, const char *data, qsizetype size, const QString &path)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            raise(path);
        }
        // A short write goes on where it stopped: if 4 of 10 bytes were taken, the next call
        // offers the remaining 6.
        data += written;
        size -= written;
    }
}

TextFileWriter::TextFileWriter(const QString &path)
    : m_path(path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                  0666);
    if (m_fd < 0)
        raise(path);
}

// A failure here is swallowed, so a caller that must know whether the file is complete has to call
// close() first.
TextFileWriter::~TextFileWriter()
{
    if (m_fd < 0)
        return;
    try {
        flush();
    } catch (const CalvexError &) {
        // Already failing on another error; that one is reported.
    }
    closeDescriptor(m_fd);
}

void TextFileWriter::write(const QString &text)
{
    // The whole text is encoded before any of it reaches the buffer, so a character that cannot be
    // stored leaves the buffer as it was.
    writeBytes(TextCodec::encode(text));
}

void TextFileWriter::writeBytes(const QByteArray &bytes)
{
    m_buffer += bytes;
    if (m_buffer.size() >= kChunkSize)
        flush();
}

void TextFileWriter::flush()
{
    // The buffer is emptied before writing, so after a failure the destructor does not write the
    // same bytes a second time.
    const QByteArray pending = std::exchange(m_buffer, QByteArray());
    WriteAll(m_fd, pending.constData(), pending.size(), m_path);
}

void TextFileWriter::close()
{
    if (m_fd < 0)
        return;
    try {
        flush();
    } catch (...) {
        closeDescriptor(m_fd);
        throw;
    }
    if (closeDescriptor(m_fd) != 0)
        raise(m_path);
}

TextFileReader::TextFileReader(const QString &path)
    : m_path(path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        raise(path);
    struct stat info;
    // Opening a folder for reading succeeds on Linux, so it is turned away here. The descriptor is
    // closed by hand because a constructor that throws gets no destructor call.
    const int error = ::fstat(m_fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (error != 0) {
        closeDescriptor(m_fd);
        throw InOutError(error, path);
    }
}

TextFileReader::~TextFileReader()
{
    closeDescriptor(m_fd);
}

bool TextFileReader::fill()
{
    m_chunk.resize(kChunkSize);
    m_pos = 0;
    for (;;) {
        const ssize_t got = ::read(m_fd, m_chunk.data(), std::size_t(kChunkSize));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            // Drops the chunk's stale bytes, so that a further readLine() reads again and does not
            // take them for file contents.
            m_chunk.clear();
            throw InOutError(error, m_path);
        }
        m_chunk.resize(got);
        m_eof = got == 0;
        return !m_eof;
    }
}

bool TextFileReader::readLine(QByteArray &line)
{
    line.clear();
    bool any = false;
    for (;;) {
        if (m_pos >= m_chunk.size()) {
            if (m_eof || !fill())
                return any;
        }
        // At least one byte belongs to this line. "a\nb" thus gives "a", then "b", then false, and
        // "a\n" gives no extra empty line.
        any = true;
        const char *begin = m_chunk.constData() + m_pos;
        const char *end = m_chunk.constData() + m_chunk.size();
        const char *lf
            = static_cast<const char *>(std::memchr(begin, '\n', std::size_t(end - begin)));
        const char *stop = lf ? lf : end;
        // Whole runs between CRs at a time: a line may be hundreds of MB.
        for (const char *p = begin; p < stop;) {
            const auto *cr = static_cast<const char *>(std::memchr(p, '\r', std::size_t(stop - p)));
            const char *runEnd = cr ? cr : stop;
            line.append(p, runEnd - p);
            p = cr ? cr + 1 : stop;
        }
        // Steps past the LF. Without one the chunk is used up, and the loop appends the line's
        // next part from a fresh chunk.
        m_pos = (stop - m_chunk.constData()) + (lf ? 1 : 0);
        if (lf)
            return true;
    }
}

void TextFileReader::close()
{
    if (closeDescriptor(m_fd) != 0)
        raise(m_path);
}

SafeFileWriter::SafeFileWriter(const QString &path)
    : m_path(path)
{
    // Write through a link to the file it points at, as an in-place save would.
    const QFileInfo info(path);
    // A link to a missing file has no canonical path, so there the given path itself is the
    // target.
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    m_target = QFile::encodeName(target);

    // A file the user may not write stays untouched, although its folder
    // would let us replace it.
    if (::access(m_target.constData(), F_OK) == 0 && ::access(m_target.constData(), W_OK) != 0)
        raise(path);

    // Devices, pipes and folders cannot be replaced by renaming; they are
    // written in place, as before, and report their own failures.
    struct stat existing;
    const bool exists = ::stat(m_target.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // m_temporary stays empty on this way out, which is how commit() and the destructor know
        // that nothing is to be renamed or removed.
        m_fd = ::open(m_target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (m_fd < 0)
            raise(path);
        return;
    }

    const QFileInfo targetInfo(target);
    m_temporary = QFile::encodeName(targetInfo.absolutePath() + QLatin1Char('/') + QLatin1Char('.')
                                    + targetInfo.fileName())
        + ".XXXXXX";
    // mkostemp writes the name it chose over the X's in m_temporary. Being in the target's folder
    // keeps the later rename within one file system.
    m_fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int error = errno;
        m_temporary.clear();
        throw InOutError(error, path);
    }

    // mkostemp creates the file for its owner only; give it the mode the
    // replaced file had, or what a newly created file would get.
    mode_t mode;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. It is applied by
        // hand because fchmod ignores it: a mask of 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(m_fd, mode) != 0) {
        const int error = errno;
        closeDescriptor(m_fd);
        ::unlink(m_temporary.constData());
        m_temporary.clear();
        throw InOutError(error, path);
    }
}

SafeFileWriter::~SafeFileWriter()
{
    closeDescriptor(m_fd);
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

void SafeFileWriter::writeBytes(const QByteArray &bytes)
{
    WriteAll(m_fd, bytes.constData(), bytes.size(), m_path);
}

void SafeFileWriter::commit()
{
    if (m_temporary.isEmpty()) {
        if (closeDescriptor(m_fd) != 0)
            raise(m_path);
        return;
    }
    // The contents must be on disk before the name points at them; otherwise a crash could leave
    // the target's name on an incomplete file. On a failure before the rename, the destructor
    // removes the temporary file.
    if (::fsync(m_fd) != 0)
        raise(m_path);
    if (closeDescriptor(m_fd) != 0)
        raise(m_path);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        raise(m_path);
    // From here the destructor has nothing to remove.
    m_temporary.clear();
}
