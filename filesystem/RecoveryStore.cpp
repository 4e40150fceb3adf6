#include "filesystem/RecoveryStore.h"

#include "filesystem/RegularFile.h"
#include "filesystem/WholeFile.h"
#include "text/Errors.h"
#include "text/FileNames.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The names of an editor's files: "<pid>-<8 hex digits>" and a suffix. A
// copy set aside takes ".bad" before its suffix, which no start reads.
constexpr char kCopySuffix[] = ".orv";
constexpr char kOriginSuffix[] = ".info";
constexpr char kLockSuffix[] = ".lock";
constexpr char kNewLockSuffix[] = ".lock.new";
constexpr char kSetAsideInfix[] = ".bad";
constexpr qsizetype kRandomDigits = 8;
// An origin is two paths; anything longer is no file of ours.
constexpr qsizetype kMaxOriginSize = 64 * 1024;
// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

// Every file of the folder is opened so: never through a link, never made
// to wait (a pipe in a file's place), never taking a terminal.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool isEditorName(const QByteArray &name)
{
    const qsizetype dash = name.indexOf('-');
    if (dash <= 0 || name.size() - dash - 1 != kRandomDigits)
        return false;
    const auto digits = [](const char *begin, const char *end, bool hex) {
        return std::all_of(begin, end, [hex](char c) {
            return (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f');
        });
    };
    const char *data = name.constData();
    return digits(data, data + dash, false) && digits(data + dash + 1, data + name.size(), true);
}

// The editor a file of the folder belongs to; an empty name for anything
// else.
QByteArray editorOf(const QByteArray &file)
{
    for (const char *suffix : {kCopySuffix, kOriginSuffix, kLockSuffix}) {
        if (file.endsWith(suffix)) {
            QByteArray name = file.chopped(qsizetype(qstrlen(suffix)));
            if (isEditorName(name))
                return name;
        }
    }
    return {};
}

QString errorText(int error)
{
    return qt_error_string(error);
}

// Nothing written through these descriptors needs the close's verdict.
void closeAndForget(int &fd)
{
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}

bool isUsersRegularFile(const struct stat &info)
{
    // A copy the store made has one name: a second is not the store's.
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

// What is in a file's place, for the line that says it is left alone.
QString whatItIs(const struct stat &info)
{
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("a named pipe");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("a socket");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("a device");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("another user's file");
    return QStringLiteral("a file with more than one name");
}

// Reads what fd holds to its end; false with errno on failure.
bool readAll(int fd, QByteArray &bytes, qsizetype limit)
{
    struct stat info;
    const qsizetype expected = ::fstat(fd, &info) == 0 ? qsizetype(info.st_size) : 0;
    bytes.resize(std::min(limit, expected + 1));
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got >= limit)
                break;
            bytes.resize(std::min(limit, std::max<qsizetype>(4096, 2 * got)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return true;
}

// Paths are kept as the system's bytes, percent-encoded so that any byte a
// path may hold, a line end included, reads back the same.
QByteArray encodePath(const QString &path)
{
    return FileNameBytes(path).toPercentEncoding();
}

QString decodePath(const QByteArray &encoded)
{
    return FileNameFromBytes(QByteArray::fromPercentEncoding(encoded));
}

constexpr char kFileKey[] = "file ";
constexpr char kFolderKey[] = "folder ";

QString modeText(mode_t mode)
{
    return QStringLiteral("%1").arg(mode & 07777, 3, 8, QLatin1Char('0'));
}

// The walk from the root to the store, one folder at a time, each reached
// from the one before without following a link it did not look at first.
class FolderWalk
{
public:
    explicit FolderWalk(const QByteArray &path)
        : m_rest(path)
    { }
    ~FolderWalk() { closeAndForget(m_fd); }
    FolderWalk(const FolderWalk &) = delete;
    FolderWalk &operator=(const FolderWalk &) = delete;

    // The store's folder, open, made where missing; -1 with problem() set.
    int open()
    {
        if (!restart())
            return -1;
        int attempts = 0;
        while (!m_rest.isEmpty()) {
            const qsizetype slash = m_rest.indexOf('/');
            const QByteArray name = slash < 0 ? m_rest : m_rest.left(slash);
            const QByteArray after = slash < 0 ? QByteArray() : m_rest.mid(slash + 1);
            const bool last = after.isEmpty();
            if (name.isEmpty() || name == ".") {
                m_rest = after;
                continue;
            }
            if (++attempts > 1000)
                return fail(QStringLiteral("cannot be made or opened (%1)").arg(errorText(ELOOP)));
            struct stat info;
            if (::fstatat(m_fd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    return failWith(errno);
                // Made here, in the folder already looked at, and only then
                // opened and looked at itself.
                if (::mkdirat(m_fd, name.constData(), 0700) == 0)
                    m_made.insert(m_reached + name);
                else if (errno != EEXIST)
                    return failWith(errno);
                continue;
            }
            if (S_ISLNK(info.st_mode)) {
                if (last)
                    return fail(QStringLiteral("is a symbolic link, not a folder"));
                if (!follow(name, info, after))
                    return -1;
                continue;
            }
            const int next = ::openat(m_fd, name.constData(), O_RDONLY | O_DIRECTORY | kOpenFlags);
            if (next < 0) {
                if (errno == ELOOP)
                    continue; // a link since it was looked at: looked at again
                if (errno == ENOTDIR && last)
                    return fail(QStringLiteral("is not a folder"));
                return failWith(errno);
            }
            closeAndForget(m_fd);
            m_fd = next;
            const QByteArray folder = m_reached + name;
            m_reached = folder + '/';
            m_rest = after;
            if (::fstat(m_fd, &info) != 0)
                return fail(QStringLiteral("cannot be looked at (%1)").arg(errorText(errno)));
            if (m_made.count(folder) && info.st_uid == ::geteuid())
                ::fchmod(m_fd, 0700); // whatever the umask took away
            // The store itself is judged as the store (openFolder).
            if (!last && m_sharedAbove && info.st_uid != ::geteuid()) {
                return fail(QStringLiteral("is in %1, which is not yours, in a folder all users "
                                           "can write")
                                .arg(FileNameFromBytes(folder)));
            }
            if (!last && !onTheWay(info, folder))
                return -1;
        }
        return std::exchange(m_fd, -1);
    }

    const QString &problem() const { return m_problem; }

private:
    bool restart()
    {
        closeAndForget(m_fd);
        m_reached = "/";
        m_fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info;
        if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
            failWith(errno);
            return false;
        }
        return onTheWay(info, "/");
    }

    // A folder above the store: nobody else may change what it holds.
    bool onTheWay(const struct stat &info, const QByteArray &folder)
    {
        const QString shown = FileNameFromBytes(folder);
        m_sharedAbove = false;
        if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
            fail(QStringLiteral("is in %1, which belongs to another user").arg(shown));
            return false;
        }
        if (info.st_mode & (S_IWGRP | S_IWOTH)) {
            // The folder for temporary files: nobody may take away or
            // replace what another user has made in it.
            if ((info.st_mode & S_ISVTX) && info.st_uid == 0) {
                m_sharedAbove = true;
                return true;
            }
            fail(QStringLiteral("is in %1, which other users can write (mode %2)")
                     .arg(shown, modeText(info.st_mode)));
            return false;
        }
        return true;
    }

    // A link on the way, where the folder holding it was looked at: its
    // target is walked from the root again, with the rest of the path.
    bool follow(const QByteArray &name, const struct stat &info, const QByteArray &after)
    {
        const QByteArray link = m_reached + name;
        if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
            fail(QStringLiteral("is reached through %1, a link of another user's")
                     .arg(FileNameFromBytes(link)));
            return false;
        }
        if (++m_links > kMaxLinks) {
            failWith(ELOOP);
            return false;
        }
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t size = ::readlinkat(m_fd, name.constData(), target.data(), target.size());
        if (size < 0 || size == target.size()) {
            failWith(size < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        target.truncate(size);
        // Every folder reached so far is a folder, no link: the target's
        // ".." can be taken away by its letters.
        const QByteArray whole
            = (target.startsWith('/') ? target : m_reached + target) + '/' + after;
        m_rest = FileNameBytes(QDir::cleanPath(FileNameFromBytes(whole)));
        return restart();
    }

    int fail(const QString &problem)
    {
        m_problem = problem;
        closeAndForget(m_fd);
        return -1;
    }
    int failWith(int error)
    {
        return fail(QStringLiteral("cannot be made or opened (%1)").arg(errorText(error)));
    }

    QByteArray m_rest; // the path still to walk, from m_reached
    QByteArray m_reached; // the folder open as m_fd, ending in '/'
    int m_fd = -1;
    int m_links = 0;
    bool m_sharedAbove = false; // the folder m_fd is in is sticky and everyone's
    std::set<QByteArray> m_made;
    QString m_problem;
};

} // namespace

LeftCopy::LeftCopy(LeftCopy &&other) noexcept
    : path(std::move(other.path))
    , origin(std::move(other.origin))
    , written(std::move(other.written))
    , m_name(std::move(other.m_name))
    , m_lock(std::exchange(other.m_lock, -1))
    , m_read(std::exchange(other.m_read, -1))
{ }

LeftCopy &LeftCopy::operator=(LeftCopy &&other) noexcept
{
    if (this != &other) {
        release();
        path = std::move(other.path);
        origin = std::move(other.origin);
        written = std::move(other.written);
        m_name = std::move(other.m_name);
        m_lock = std::exchange(other.m_lock, -1);
        m_read = std::exchange(other.m_read, -1);
    }
    return *this;
}

LeftCopy::~LeftCopy()
{
    release();
}

void LeftCopy::release()
{
    closeAndForget(m_read);
    closeAndForget(m_lock);
}

QString RecoveryStore::DefaultFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = !state.isEmpty() && QDir::isAbsolutePath(state)
        ? state
        : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/calvex"));
}

RecoveryStore::RecoveryStore(const QString &folder)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath()))
{
    if (openFolder() && !takeLock())
        closeAndForget(m_folderFd);
}

RecoveryStore::~RecoveryStore()
{
    if (m_lockFd >= 0 && !m_hasCopy) {
        // Nothing to give back: the editor leaves nothing behind.
        removeUsersFile(m_name + kOriginSuffix);
        removeUsersFile(m_name + kLockSuffix);
    }
    closeAndForget(m_lockFd);
    closeAndForget(m_folderFd);
}

bool RecoveryStore::openFolder()
{
    FolderWalk walk(FileNameBytes(m_folder));
    m_folderFd = walk.open();
    if (m_folderFd < 0) {
        m_problem = walk.problem();
        return false;
    }
    struct stat info;
    if (::fstat(m_folderFd, &info) != 0) {
        m_problem = QStringLiteral("cannot be looked at (%1)").arg(errorText(errno));
    } else if (info.st_uid != ::geteuid()) {
        m_problem = QStringLiteral("belongs to another user");
    } else if (const mode_t mode = info.st_mode & 07777; mode != 0700) {
        // Said as it is: only the bits for the group and others open it.
        const QString why = (mode & 077)
            ? QStringLiteral("is open to other users (mode %1, not 700)")
            : (mode & 0700) != 0700
            ? QStringLiteral("is not yours to read, write and enter (mode %1, not 700)")
            : QStringLiteral("has mode %1, not 700");
        m_problem = why.arg(modeText(mode));
    } else {
        return true;
    }
    closeAndForget(m_folderFd);
    return false;
}

bool RecoveryStore::takeLock()
{
    // The lock file gets its name only once locked: a start looking for
    // left copies meanwhile must never find it unlocked and clear it away.
    int error = 0;
    for (int attempt = 0; attempt < 100 && m_lockFd < 0; ++attempt) {
        m_name = QByteArray::number(::getpid()) + '-'
            + QByteArray::number(QRandomGenerator::global()->generate(), 16)
                  .rightJustified(kRandomDigits, '0');
        const QByteArray name = m_name + kNewLockSuffix;
        m_lockFd
            = ::openat(m_folderFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0600);
        error = errno;
        if (m_lockFd < 0 && error != EEXIST)
            break;
        if (m_lockFd < 0)
            continue;
        if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0
            || ::renameat(m_folderFd, name.constData(), m_folderFd,
                          (m_name + kLockSuffix).constData())
                != 0) {
            error = errno;
            closeAndForget(m_lockFd);
            ::unlinkat(m_folderFd, name.constData(), 0);
            break;
        }
    }
    if (m_lockFd >= 0)
        return true;
    m_problem = QStringLiteral("cannot be written (%1)").arg(errorText(error));
    return false;
}

QString RecoveryStore::pathOf(const QByteArray &file) const
{
    return m_folder + QLatin1Char('/') + FileNameFromBytes(file);
}

QString RecoveryStore::copyPath() const
{
    return pathOf(m_name + kCopySuffix);
}

RecoveryStore::Found RecoveryStore::look(const QByteArray &name, struct stat *info)
{
    struct stat own;
    struct stat &found = info ? *info : own;
    if (::fstatat(m_folderFd, name.constData(), &found, AT_SYMLINK_NOFOLLOW) != 0)
        return Found::Nothing;
    if (isUsersRegularFile(found))
        return Found::UsersFile;
    const QString line = pathOf(name) + QStringLiteral(": ") + whatItIs(found)
        + QStringLiteral(", not a recovery copy's file; left alone");
    if (!m_strangers.contains(line))
        m_strangers.append(line);
    return Found::Stranger;
}

void RecoveryStore::removeUsersFile(const QByteArray &name)
{
    struct stat info;
    if (::fstatat(m_folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
        && isUsersRegularFile(info))
        ::unlinkat(m_folderFd, name.constData(), 0);
}

int RecoveryStore::openLock(const QByteArray &editor)
{
    const QByteArray name = editor + kLockSuffix;
    if (look(name) == Found::Stranger)
        return -1;
    int fd = ::openat(m_folderFd, name.constData(), O_RDWR | O_CREAT | kOpenFlags, 0600);
    struct stat info;
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !isUsersRegularFile(info))) {
        closeAndForget(fd);
        look(name); // swapped meanwhile: said
    }
    return fd;
}

void RecoveryStore::writeOrigin(const RecoveryOrigin &origin)
{
    const QByteArray name = m_name + kOriginSuffix;
    WriteWholeFileAt(m_folderFd, name,
                     kFileKey + encodePath(origin.circuitFile) + '\n' + kFolderKey
                         + encodePath(origin.workingDirectory) + '\n',
                     pathOf(name));
    m_writtenOrigin = origin;
}

void RecoveryStore::write(const QByteArray &bytes, const RecoveryOrigin &origin)
{
    if (!usable())
        return;
    // The origin first: a kill between the two leaves the earlier copy with
    // the newer origin, which it shares but for a folder moved meanwhile.
    if (m_writtenOrigin != origin)
        writeOrigin(origin);
    const QByteArray name = m_name + kCopySuffix;
    try {
        WriteWholeFileAt(m_folderFd, name, bytes, pathOf(name));
    } catch (const InOutError &) {
        // The earlier copy stays, unless something else took its place.
        m_hasCopy = m_hasCopy && look(name) == Found::UsersFile;
        throw;
    }
    m_hasCopy = true;
}

void RecoveryStore::remove()
{
    if (!usable())
        return;
    removeUsersFile(m_name + kCopySuffix);
    removeUsersFile(m_name + kOriginSuffix);
    m_hasCopy = false;
    m_writtenOrigin.reset();
}

RecoveryOrigin RecoveryStore::readOrigin(const QByteArray &name)
{
    RecoveryOrigin origin;
    const QByteArray file = name + kOriginSuffix;
    if (look(file) != Found::UsersFile)
        return origin;
    int fd = ::openat(m_folderFd, file.constData(), O_RDONLY | kOpenFlags);
    struct stat info;
    QByteArray bytes;
    const bool read = fd >= 0 && ::fstat(fd, &info) == 0 && isUsersRegularFile(info)
        && readAll(fd, bytes, kMaxOriginSize);
    closeAndForget(fd);
    if (!read)
        return origin;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.startsWith(kFileKey))
            origin.circuitFile = decodePath(line.mid(qsizetype(sizeof kFileKey) - 1));
        else if (line.startsWith(kFolderKey))
            origin.workingDirectory = decodePath(line.mid(qsizetype(sizeof kFolderKey) - 1));
    }
    return origin;
}

std::vector<LeftCopy> RecoveryStore::leftCopies()
{
    std::vector<LeftCopy> copies;
    if (!usable())
        return copies;
    // The editors that files belong to.
    std::set<QByteArray> names;
    // A listing of its own: a dup() would share, and leave, the position.
    int listFd = ::openat(m_folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        closeAndForget(listFd);
        return copies;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name = editorOf(QByteArray(entry->d_name));
        if (!name.isEmpty() && name != m_name)
            names.insert(name);
    }
    ::closedir(dir);

    for (const QByteArray &name : names) {
        LeftCopy left;
        left.m_name = name;
        // A running editor's lock file is there before anything else of it
        // and goes last: without one, the files are an ended editor's.
        left.m_lock = openLock(name);
        if (left.m_lock < 0 || ::flock(left.m_lock, LOCK_EX | LOCK_NB) != 0)
            continue; // that editor still runs
        struct stat info;
        const QByteArray copyName = name + kCopySuffix;
        switch (look(copyName, &info)) {
        case Found::Nothing:
            // Ended with nothing to give back, or given back meanwhile.
            discard(left);
            continue;
        case Found::Stranger:
            continue;
        case Found::UsersFile:
            break;
        }
        left.origin = readOrigin(name);
        left.release(); // looked at: claimed again when its turn comes
        left.path = pathOf(copyName);
        left.written = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000
                                                      + info.st_mtim.tv_nsec / 1000000);
        copies.push_back(std::move(left));
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const LeftCopy &a, const LeftCopy &b) { return a.written > b.written; });
    return copies;
}

bool RecoveryStore::claim(LeftCopy &copy)
{
    copy.release();
    if (!usable())
        return false;
    copy.m_lock = openLock(copy.m_name);
    if (copy.m_lock < 0 || ::flock(copy.m_lock, LOCK_EX | LOCK_NB) != 0) {
        copy.release();
        return false;
    }
    if (look(copy.m_name + kCopySuffix) != Found::UsersFile) {
        // Taken by another start meanwhile: the lock file this made goes too.
        if (look(copy.m_name + kOriginSuffix) == Found::Nothing)
            removeUsersFile(copy.m_name + kLockSuffix);
        copy.release();
        return false;
    }
    copy.origin = readOrigin(copy.m_name);
    return true;
}

QByteArray RecoveryStore::read(LeftCopy &copy)
{
    const QByteArray name = copy.m_name + kCopySuffix;
    int fd = ::openat(m_folderFd, name.constData(), O_RDONLY | kOpenFlags);
    // A link in its place reads as no file of the user's.
    if (fd < 0)
        throw InOutError(errno == ELOOP ? EACCES : errno, copy.path);
    struct stat info
    { };
    if (::fstat(fd, &info) != 0 || !isUsersRegularFile(info)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        closeAndForget(fd);
        throw InOutError(error, copy.path);
    }
    QByteArray bytes;
    if (!readAll(fd, bytes, std::numeric_limits<int>::max() / 2)) {
        const int error = errno;
        closeAndForget(fd);
        throw InOutError(error, copy.path);
    }
    closeAndForget(copy.m_read);
    copy.m_read = fd;
    return bytes;
}

void RecoveryStore::keep(LeftCopy &copy)
{
    copy.release();
}

void RecoveryStore::discard(LeftCopy &copy)
{
    for (const char *suffix : {kCopySuffix, kOriginSuffix, kLockSuffix})
        removeUsersFile(copy.m_name + suffix);
    copy.release();
}

QString RecoveryStore::setAside(LeftCopy &copy)
{
    const QByteArray aside = copy.m_name + kSetAsideInfix;
    const QByteArray copyName = copy.m_name + kCopySuffix;
    int renamed = -1;
    int error = EACCES;
    if (look(copyName) == Found::UsersFile) {
        renamed = ::renameat(m_folderFd, copyName.constData(), m_folderFd,
                             (aside + kCopySuffix).constData());
        error = errno;
    }
    if (renamed == 0) {
        if (look(copy.m_name + kOriginSuffix) == Found::UsersFile) {
            ::renameat(m_folderFd, (copy.m_name + kOriginSuffix).constData(), m_folderFd,
                       (aside + kOriginSuffix).constData());
        }
        removeUsersFile(copy.m_name + kLockSuffix);
    }
    copy.release();
    if (renamed != 0)
        throw InOutError(error, copy.path);
    return pathOf(aside + kCopySuffix);
}

void RecoveryStore::adopt(LeftCopy &copy)
{
    const QByteArray copyName = copy.m_name + kCopySuffix;
    struct stat info;
    struct stat read;
    // Only the file that was read, still the user's: a pipe, a link or
    // another file swapped in meanwhile stays where it is.
    const Found found = look(copyName, &info);
    if (found != Found::UsersFile || copy.m_read < 0 || ::fstat(copy.m_read, &read) != 0
        || read.st_dev != info.st_dev || read.st_ino != info.st_ino) {
        copy.release();
        throw InOutError(found == Found::Nothing ? ENOENT : EACCES, copy.path);
    }
    if (::renameat(m_folderFd, copyName.constData(), m_folderFd, (m_name + kCopySuffix).constData())
        != 0) {
        const int error = errno;
        copy.release();
        throw InOutError(error, copy.path);
    }
    m_hasCopy = true;
    if (look(copy.m_name + kOriginSuffix) == Found::UsersFile
        && ::renameat(m_folderFd, (copy.m_name + kOriginSuffix).constData(), m_folderFd,
                      (m_name + kOriginSuffix).constData())
            == 0) {
        m_writtenOrigin = copy.origin;
    } else {
        m_writtenOrigin.reset();
        removeUsersFile(m_name + kOriginSuffix);
    }
    removeUsersFile(copy.m_name + kLockSuffix);
    copy.release();
}
