#include "filesystem/WholeFile.h"

#include "filesystem/RegularFile.h"
#include "filesystem/SaveWatcher.h"
#include "filesystem/SymbolicLinks.h"
#include "filesystem/Temporaries.h"
#include "text/Errors.h"
#include "text/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the system lets a descriptor of an unnamed file be linked to a
// name through /proc, asked once a run.
bool unnamedFilesLinkable()
{
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    return linkable;
}

// One save: the folder held open, so the temporary name and the target are
// reached from it and no path grows past what the system accepts.
class Save
{
public:
    Save(const QString &path, TemporaryFile temporary)
        : m_shown(path)
        , m_unnamed(temporary == TemporaryFile::Unnamed)
    {
        const QByteArray target = FollowLinksToWrite(FileNameBytes(path), path);
        const qsizetype slash = target.lastIndexOf('/');
        m_folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
        m_name = target.mid(slash + 1);
        m_dir = ::open(m_folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_dir < 0)
            RaiseInOutError(FileNameFromBytes(target)); // a link's target folder may be missing
    }
    // The file name in the folder open as dir, reached from it alone.
    Save(int dir, const QByteArray &name, const QString &shown)
        : m_shown(shown)
        , m_name(name)
        , m_private(true)
    {
        m_dir = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
        if (m_dir < 0)
            RaiseInOutError(m_shown);
    }
    ~Save()
    {
        CloseDescriptor(m_fd);
        if (!m_temporary.isEmpty())
            ::unlinkat(m_dir, m_temporary.constData(), 0);
        m_watcher.reset();
        CloseDescriptor(m_dir);
    }
    Save(const Save &) = delete;
    Save &operator=(const Save &) = delete;

    // The target looked at and the file that will take its place made;
    // commit() then writes the bytes and names it.
    void open()
    {
        RemoveStaleTemporariesOnce(m_dir);
        struct stat existing;
        m_exists = ::fstatat(m_dir, m_name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
        if (!m_exists && errno != ENOENT)
            RaiseInOutError(m_shown);
        if (m_exists) {
            if (!S_ISREG(existing.st_mode))
                throw InOutError(NotRegularError(existing.st_mode), m_shown);
            // A file the user may not write stays untouched, although its
            // folder would let us replace it.
            if (::faccessat(m_dir, m_name.constData(), W_OK, AT_EACCESS) != 0)
                RaiseInOutError(m_shown);
            if (m_private && existing.st_uid != ::geteuid())
                throw InOutError(EACCES, m_shown);
            const bool folderWritable = ::faccessat(m_dir, ".", W_OK | X_OK, AT_EACCESS) == 0;
            // A private folder's file is always replaced: a second link to
            // it is not the program's to write through.
            if (!m_private
                && (existing.st_nlink > 1 || existing.st_uid != ::geteuid() || !folderWritable)) {
                openInPlace(existing);
                return;
            }
        }
        openReplacement(existing);
    }

    void commit(const QByteArray &bytes)
    {
        if (m_inPlace)
            writeInPlace(bytes);
        else
            replace(bytes);
    }

private:
    void openInPlace(const struct stat &existing)
    {
        m_inPlace = true;
        m_fd = ::openat(m_dir, m_name.constData(),
                        O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0)
            throw InOutError(errno == ENXIO || errno == ELOOP ? EACCES : errno, m_shown);
        struct stat opened;
        if (::fstat(m_fd, &opened) != 0)
            RaiseInOutError(m_shown);
        if (opened.st_dev != existing.st_dev || opened.st_ino != existing.st_ino)
            throw InOutError(EACCES, m_shown); // swapped since it was looked at
    }

    void writeInPlace(const QByteArray &bytes)
    {
        // A full disk, or a limit on file sizes, is found before the first
        // byte changes: the reservation does not count against the limit.
        rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
            && rlim_t(bytes.size()) > limit.rlim_cur)
            throw InOutError(EFBIG, m_shown);
        if (!bytes.isEmpty() && ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, bytes.size()) != 0
            && errno != EOPNOTSUPP && errno != ENOSYS)
            RaiseInOutError(m_shown);
        WriteAll(m_fd, bytes.constData(), bytes.size(), m_shown);
        if (::ftruncate(m_fd, bytes.size()) != 0 || ::fsync(m_fd) != 0)
            RaiseInOutError(m_shown);
        finish();
    }

    void openReplacement(const struct stat &existing)
    {
        const bool linkable = m_unnamed && unnamedFilesLinkable();
        if (linkable) {
            // A new file is made as any file is, with what the umask leaves
            // of 0666; nobody can open it before it has a name.
            m_fd = ::openat(m_dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                            m_exists || m_private ? 0600 : 0666);
            if (m_fd >= 0 && !m_exists && !m_private)
                return;
        }
        if (m_fd < 0) {
            struct stat folder;
            // A working folder removed meanwhile refuses new files as any
            // missing folder does.
            if (::fstat(m_dir, &folder) == 0 && folder.st_nlink == 0)
                throw InOutError(ENOENT, m_shown);
            if (linkable && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                RaiseInOutError(m_shown);
            // No unnamed files here: a named one, watched while it exists.
            nameTemporary([this](const QByteArray &name) { return createTemporary(name); });
        }
        mode_t mode;
        if (m_private) {
            mode = 0600;
        } else if (m_exists) {
            mode = existing.st_mode & 07777;
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(m_fd, mode) != 0)
            RaiseInOutError(m_shown);
        if (m_exists && existing.st_gid != ::getegid())
            (void)!::fchown(m_fd, uid_t(-1), existing.st_gid); // best effort: keep the group
    }

    void replace(const QByteArray &bytes)
    {
        WriteAll(m_fd, bytes.constData(), bytes.size(), m_shown);
        if (::fsync(m_fd) != 0)
            RaiseInOutError(m_shown);

        if (m_temporary.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
            const auto link = [this, &self](const QByteArray &name) {
                return ::linkat(AT_FDCWD, self.constData(), m_dir, name.constData(),
                                AT_SYMLINK_FOLLOW)
                    == 0;
            };
            // A new name takes the complete file at once, no temporary name
            // ever showing.
            if (!m_exists && link(m_name)) {
                finish();
                return;
            }
            if (!m_exists && errno != EEXIST)
                RaiseInOutError(m_shown);
            // Replacing a name takes two steps: a name of its own, then the
            // rename over the target. Locked before it has that name, so it
            // is never taken for stale.
            if (!LockTemporary(m_fd))
                RaiseInOutError(m_shown);
            nameTemporary(link);
        }
        // Only now is the name known to be the program's complete file.
        m_watcher->complete();
        if (::renameat(m_dir, m_temporary.constData(), m_dir, m_name.constData()) != 0)
            RaiseInOutError(m_shown);
        m_temporary.clear();
        m_watcher.reset();
        finish();
    }

    // Gives the file a temporary name, watched from before it exists, so a
    // kill at any point leaves none; make makes the name, false with errno
    // when that fails. A name another program has taken means another try.
    void nameTemporary(const std::function<bool(const QByteArray &)> &make)
    {
        for (int attempt = 0;; ++attempt) {
            m_temporary = TemporaryName();
            m_watcher.emplace(m_dir, m_temporary, m_name);
            if (make(m_temporary))
                return;
            const int error = errno;
            m_temporary.clear();
            m_watcher.reset();
            if (error != EEXIST || attempt == 100)
                throw InOutError(error, m_shown);
        }
    }

    // Makes the named temporary and locks it; a stale-file sweep that took
    // it in between leaves it unnamed, which counts as a name taken.
    bool createTemporary(const QByteArray &name)
    {
        m_fd = ::openat(m_dir, name.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return false;
        struct stat opened;
        struct stat named;
        if (!LockTemporary(m_fd) || ::fstat(m_fd, &opened) != 0)
            RaiseInOutError(m_shown);
        if (::fstatat(m_dir, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            return true;
        CloseDescriptor(m_fd);
        errno = EEXIST;
        return false;
    }

    void finish()
    {
        if (CloseDescriptor(m_fd) != 0)
            RaiseInOutError(m_shown);
    }

    QString m_shown;
    QByteArray m_folder;
    QByteArray m_name;
    QByteArray m_temporary;
    int m_dir = -1;
    int m_fd = -1;
    bool m_exists = false;
    bool m_unnamed = true;
    bool m_inPlace = false;
    bool m_private = false; // reached by descriptor: new files the user's alone
    std::optional<SaveWatcher> m_watcher;
};

} // namespace

void WriteWholeFile(const QString &path, const QByteArray &bytes, TemporaryFile temporary)
{
    Save save(path, temporary);
    save.open();
    save.commit(bytes);
}

void WriteWholeFileAt(int dir, const QByteArray &name, const QByteArray &bytes,
                      const QString &shown)
{
    Save save(dir, name, shown);
    save.open();
    save.commit(bytes);
}
