#include "filesystem/TextFile.h"

#include "text/Errors.h"
#include "text/TextCodec.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qsizetype kChunkSize = 128 * 1024;

[[noreturn]] void raise(const QString &path)
{
    throw InOutError(errno, path);
}

int closeDescriptor(int &fd)
{
    if (fd < 0)
        return 0;
    const int result = ::close(fd);
    fd = -1;
    return result;
}

// The error for a path that is there but no regular file.
int notRegularError(mode_t mode)
{
    return S_ISDIR(mode) ? EISDIR : EACCES;
}

// Opens path with flags once it is known to be a regular file, and checks
// again on the descriptor, so a pipe swapped in meanwhile cannot make the
// open wait (O_NONBLOCK) or be used.
int openRegular(const QByteArray &path, int flags, const QString &shown)
{
    const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A socket, or a pipe with no reader, that took the place of a file;
        // O_NOFOLLOW's refusal of a link planted meanwhile.
        throw InOutError(errno == ENXIO || errno == ELOOP ? EACCES : errno, shown);
    }
    struct stat info;
    const int error = ::fstat(fd, &info) != 0 ? errno
        : S_ISREG(info.st_mode)               ? 0
                                              : notRegularError(info.st_mode);
    if (error != 0) {
        ::close(fd);
        throw InOutError(error, shown);
    }
    return fd;
}

// Should the program be killed while a temporary name exists, a process of
// its own ends the save from where it stood: a complete file is renamed over
// the target, an incomplete one removed. It is told when the file is
// complete and when the save is over, and learns of the program's end from
// their socket. It shares the program's memory (a fork would copy the page
// tables of the whole program for every save) and so makes nothing but raw
// system calls, none of which fails while the program lives; every signal
// stays blocked in it, so Ctrl+C or a closed terminal, sent to the whole
// process group, leave it to finish.
class Janitor
{
public:
    Janitor(int dir, const QByteArray &temporary, const QByteArray &target)
        : m_watch {-1, -1, dir, temporary, target}
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return; // without one, as before: the window is two system calls
        m_watch.socket = ends[1];
        m_watch.other = ends[0];
        m_stack = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (m_stack != MAP_FAILED) {
            sigset_t all;
            sigset_t previous;
            ::sigfillset(&all);
            ::pthread_sigmask(SIG_SETMASK, &all, &previous);
            m_pid = ::clone(watch, static_cast<char *>(m_stack) + kStackSize, CLONE_VM | SIGCHLD,
                            &m_watch);
            ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        }
        ::close(ends[1]);
        m_socket = ends[0];
        if (m_pid < 0) {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    ~Janitor()
    {
        if (m_pid > 0) {
            tell('k');
            ::close(m_socket);
            while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
        }
        if (m_stack != MAP_FAILED)
            ::munmap(m_stack, kStackSize);
    }
    Janitor(const Janitor &) = delete;
    Janitor &operator=(const Janitor &) = delete;

    void complete() { tell('c'); }

private:
    static constexpr std::size_t kStackSize = 64 * 1024;

    struct Watch
    {
        int socket; // the janitor's end
        int other; // the program's end, which the janitor closes
        int dir;
        QByteArray temporary;
        QByteArray target;
    };

    // No sanitizer may run in here: it would use the state of the thread
    // whose memory this shares.
#if defined(__clang__)
    __attribute__((no_sanitize("address", "undefined")))
#else
    __attribute__((no_sanitize_address, no_sanitize_undefined))
#endif
    static int
    watch(void *data)
    {
        const Watch &w = *static_cast<const Watch *>(data);
        ::syscall(SYS_close, w.other);
        bool complete = false;
        for (;;) {
            char said = 0;
            if (::syscall(SYS_recvfrom, w.socket, &said, 1, 0, nullptr, nullptr) != 1)
                break; // the program is gone
            if (said == 'k')
                ::syscall(SYS_exit, 0);
            complete = complete || said == 'c';
        }
        if (!complete
            || ::syscall(SYS_renameat2, w.dir, w.temporary.constData(), w.dir, w.target.constData(),
                         0)
                != 0)
            ::syscall(SYS_unlinkat, w.dir, w.temporary.constData(), 0);
        ::syscall(SYS_exit, 0);
        return 0;
    }

    void tell(char what)
    {
        (void)!::send(m_socket, &what, 1, MSG_NOSIGNAL);
    }

    Watch m_watch;
    void *m_stack = MAP_FAILED;
    pid_t m_pid = -1;
    int m_socket = -1;
};

// A name of fixed length, whatever the target's, so every name and path the
// system accepts can be saved.
QByteArray temporaryName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(".cvx------");
    for (qsizetype i = 4; i < name.size(); ++i)
        name[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// Follows symbolic links from path to the name they end at, which need not
// exist yet.
QByteArray finalTarget(QByteArray path, const QString &shown)
{
    for (int links = 0; links < 40; ++links) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0) {
            if (errno == ENOENT)
                return path;
            raise(shown);
        }
        if (!S_ISLNK(info.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size
            = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
        if (size < 0)
            raise(shown);
        target.resize(size);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            target.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = target;
    }
    throw InOutError(ELOOP, shown);
}

// One save: the folder held open, so the temporary name and the target are
// reached from it and no path grows past what the system accepts.
class Save
{
public:
    Save(const QString &path, const QByteArray &bytes, TemporaryFile temporary)
        : m_shown(path)
        , m_bytes(bytes)
        , m_unnamed(temporary == TemporaryFile::Unnamed)
    {
        const QByteArray target = finalTarget(QFile::encodeName(path), path);
        const qsizetype slash = target.lastIndexOf('/');
        m_folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
        m_name = target.mid(slash + 1);
        m_dir = ::open(m_folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_dir < 0)
            raise(QFile::decodeName(target)); // a link's target folder may be the one missing
    }
    ~Save()
    {
        closeDescriptor(m_fd);
        if (!m_temporary.isEmpty())
            ::unlinkat(m_dir, m_temporary.constData(), 0);
        m_janitor.reset();
        closeDescriptor(m_dir);
    }
    Save(const Save &) = delete;
    Save &operator=(const Save &) = delete;

    void run()
    {
        struct stat existing;
        m_exists = ::fstatat(m_dir, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
        if (!m_exists && errno != ENOENT)
            raise(m_shown);
        if (m_exists) {
            if (!S_ISREG(existing.st_mode))
                throw InOutError(notRegularError(existing.st_mode), m_shown);
            // A file the user may not write stays untouched, although its
            // folder would let us replace it.
            if (::faccessat(m_dir, m_name.constData(), W_OK, AT_EACCESS) != 0)
                raise(m_shown);
            const bool folderWritable
                = ::faccessat(AT_FDCWD, m_folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
            if (existing.st_nlink > 1 || existing.st_uid != ::geteuid() || !folderWritable) {
                writeInPlace(existing);
                return;
            }
        }
        replace(existing);
    }

private:
    void writeInPlace(const struct stat &existing)
    {
        m_fd = ::openat(m_dir, m_name.constData(),
                        O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            throw InOutError(errno == ENXIO || errno == ELOOP ? EACCES : errno, m_shown);
        struct stat opened;
        if (::fstat(m_fd, &opened) != 0)
            raise(m_shown);
        if (opened.st_dev != existing.st_dev || opened.st_ino != existing.st_ino)
            throw InOutError(EACCES, m_shown); // swapped since it was looked at
        // A full disk, or a limit on file sizes, is found before the first
        // byte changes: the reservation does not count against the limit.
        rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            && rlim_t(m_bytes.size()) > limit.rlim_cur)
            throw InOutError(EFBIG, m_shown);
        if (!m_bytes.isEmpty() && ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, m_bytes.size()) != 0
            && errno != EOPNOTSUPP && errno != ENOSYS)
            raise(m_shown);
        WriteAll(m_fd, m_bytes.constData(), m_bytes.size(), m_shown);
        if (::ftruncate(m_fd, m_bytes.size()) != 0 || ::fsync(m_fd) != 0)
            raise(m_shown);
        if (closeDescriptor(m_fd) != 0)
            raise(m_shown);
    }

    void replace(const struct stat &existing)
    {
        mode_t mode;
        if (m_exists) {
            mode = existing.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        const bool linkable = m_unnamed && ::access("/proc/self/fd", X_OK) == 0;
        if (linkable)
            m_fd = ::openat(m_dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            if (linkable && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                raise(m_shown);
            // No unnamed files here: a named one, watched while it exists.
            createTemporary();
        }
        if (::fchmod(m_fd, mode) != 0)
            raise(m_shown);
        if (m_exists && existing.st_gid != ::getegid())
            (void)!::fchown(m_fd, uid_t(-1), existing.st_gid); // best effort: keep the group
        WriteAll(m_fd, m_bytes.constData(), m_bytes.size(), m_shown);
        if (::fsync(m_fd) != 0)
            raise(m_shown);

        if (m_temporary.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            // A new name takes the complete file at once, no temporary name
            // ever showing.
            if (!m_exists
                && ::linkat(AT_FDCWD, self.constData(), m_dir, m_name.constData(),
                            AT_SYMLINK_FOLLOW)
                    == 0) {
                finish();
                return;
            }
            if (!m_exists && errno != EEXIST)
                raise(m_shown);
            // Replacing a name takes two steps: a name of its own, then the
            // rename over the target.
            for (int attempt = 0;; ++attempt) {
                m_temporary = temporaryName();
                m_janitor.emplace(m_dir, m_temporary, m_name);
                m_janitor->complete();
                if (::linkat(AT_FDCWD, self.constData(), m_dir, m_temporary.constData(),
                             AT_SYMLINK_FOLLOW)
                    == 0)
                    break;
                const int error = errno;
                m_temporary.clear();
                m_janitor.reset();
                if (error != EEXIST || attempt == 100)
                    throw InOutError(error, m_shown);
            }
        } else {
            m_janitor->complete();
        }
        if (::renameat(m_dir, m_temporary.constData(), m_dir, m_name.constData()) != 0)
            raise(m_shown);
        m_temporary.clear();
        m_janitor.reset();
        finish();
    }

    void createTemporary()
    {
        for (int attempt = 0;; ++attempt) {
            // Watched before it exists: a kill that ends the open leaves it.
            m_temporary = temporaryName();
            m_janitor.emplace(m_dir, m_temporary, m_name);
            m_fd = ::openat(m_dir, m_temporary.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd >= 0)
                return;
            const int error = errno;
            m_janitor.reset();
            m_temporary.clear();
            if (error != EEXIST || attempt == 100)
                throw InOutError(error, m_shown);
        }
    }

    void finish()
    {
        if (closeDescriptor(m_fd) != 0)
            raise(m_shown);
    }

    QString m_shown;
    const QByteArray &m_bytes;
    QByteArray m_folder;
    QByteArray m_name;
    QByteArray m_temporary;
    int m_dir = -1;
    int m_fd = -1;
    bool m_exists = false;
    bool m_unnamed = true;
    std::optional<Janitor> m_janitor;
};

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
        data += written;
        size -= written;
    }
}

void WriteWholeFile(const QString &path, const QByteArray &bytes, TemporaryFile temporary)
{
    Save save(path, bytes, temporary);
    save.run();
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

TextFileWriter::TextFileWriter(const QString &path)
    : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    int flags = O_WRONLY | O_CREAT | O_TRUNC;
    struct stat info;
    if (::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // Linux's protected_symlinks rule, whatever it is set to: a link
        // someone else planted here is not followed.
        if (info.st_uid != ::geteuid())
            throw InOutError(EACCES, path);
    } else {
        flags |= O_NOFOLLOW;
    }
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw InOutError(notRegularError(info.st_mode), path);
    m_fd = openRegular(name, flags, path);
}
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
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw InOutError(notRegularError(info.st_mode), path);
    m_fd = openRegular(name, O_RDONLY, path);
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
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
            m_chunk.clear();
            throw InOutError(error, m_path);
        }
        m_chunk.resize(got);
        m_eof = got == 0;
        return !m_eof;
    }
}

bool TextFileReader::readLine(QByteArray &line, qsizetype keep, bool &cut)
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

void TextFileReader::close()
{
    if (closeDescriptor(m_fd) != 0)
        raise(m_path);
}

void WriteExportFile(const QString &path, const QByteArray &bytes)
{
    TextFileWriter file(path);
    file.writeBytes(bytes);
    file.close();
}
