#include "filesystem/RecoveryStore.h"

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

// Makes each missing folder of path, for the user alone, as the state
// folder's own rules ask of folders made for it.
void makeFolders(const QByteArray &path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700);
    ::mkdir(path.constData(), 0700);
}

// Nothing written through these descriptors needs the close's verdict.
void closeAndForget(int &fd)
{
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}

QByteArray readSmallFile(int folder, const QByteArray &name)
{
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes(kMaxOriginSize, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return bytes;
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

} // namespace

LeftCopy::LeftCopy(LeftCopy &&other) noexcept
    : path(std::move(other.path))
    , origin(std::move(other.origin))
    , written(std::move(other.written))
    , m_name(std::move(other.m_name))
    , m_lock(std::exchange(other.m_lock, -1))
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
    }
    return *this;
}

LeftCopy::~LeftCopy()
{
    release();
}

void LeftCopy::release()
{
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
        ::unlinkat(m_folderFd, (m_name + kOriginSuffix).constData(), 0);
        ::unlinkat(m_folderFd, (m_name + kLockSuffix).constData(), 0);
    }
    closeAndForget(m_lockFd);
    closeAndForget(m_folderFd);
}

bool RecoveryStore::openFolder()
{
    const QByteArray path = QFile::encodeName(m_folder);
    if (::mkdir(path.constData(), 0700) == 0) {
        ::chmod(path.constData(), 0700); // whatever the umask took away
    } else if (errno == ENOENT) {
        makeFolders(path);
        ::chmod(path.constData(), 0700);
    }
    // Never through a link: the folder itself must be the user's.
    m_folderFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_folderFd < 0) {
        const int error = errno;
        struct stat there;
        m_problem = ::lstat(path.constData(), &there) == 0 && !S_ISDIR(there.st_mode)
            ? QStringLiteral("is not a folder")
            : QStringLiteral("cannot be made or opened (%1)").arg(errorText(error));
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
        m_problem = why.arg(mode, 3, 8, QLatin1Char('0'));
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
        m_lockFd = ::openat(m_folderFd, name.constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
    return m_folder + QLatin1Char('/') + QFile::decodeName(file);
}

QString RecoveryStore::copyPath() const
{
    return pathOf(m_name + kCopySuffix);
}

namespace {

// Best effort: the folder is the user's alone (0700), so a file that keeps
// the mode the umask gave it is still private; nothing is lost when this fails.
void restrictToUser(int folderFd, const QByteArray &name)
{
    if (::fchmodat(folderFd, name.constData(), 0600, 0) != 0)
        return;
}

} // namespace

void RecoveryStore::writeOrigin(const RecoveryOrigin &origin)
{
    const QByteArray name = m_name + kOriginSuffix;
    WriteWholeFile(pathOf(name),
                   kFileKey + encodePath(origin.circuitFile) + '\n' + kFolderKey
                       + encodePath(origin.workingDirectory) + '\n');
    restrictToUser(m_folderFd, name);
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
    WriteWholeFile(pathOf(name), bytes);
    // A first copy is made as the umask says; the folder is the user's
    // alone anyway, and so is the copy from now on (a copy replaced keeps
    // its mode).
    restrictToUser(m_folderFd, name);
    m_hasCopy = true;
}

void RecoveryStore::remove()
{
    if (!usable())
        return;
    ::unlinkat(m_folderFd, (m_name + kCopySuffix).constData(), 0);
    ::unlinkat(m_folderFd, (m_name + kOriginSuffix).constData(), 0);
    m_hasCopy = false;
    m_writtenOrigin.reset();
}

RecoveryOrigin RecoveryStore::readOrigin(const QByteArray &name) const
{
    RecoveryOrigin origin;
    const QByteArray bytes = readSmallFile(m_folderFd, name + kOriginSuffix);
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
        left.m_lock = ::openat(m_folderFd, (name + kLockSuffix).constData(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (left.m_lock < 0 || ::flock(left.m_lock, LOCK_EX | LOCK_NB) != 0)
            continue; // that editor still runs
        struct stat info;
        const QByteArray copyName = name + kCopySuffix;
        if (::fstatat(m_folderFd, copyName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // Ended with nothing to give back, or given back meanwhile.
            discard(left);
            continue;
        }
        left.path = pathOf(copyName);
        left.origin = readOrigin(name);
        left.written = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000
                                                      + info.st_mtim.tv_nsec / 1000000);
        copies.push_back(std::move(left));
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const LeftCopy &a, const LeftCopy &b) { return a.written > b.written; });
    return copies;
}

void RecoveryStore::discard(LeftCopy &copy)
{
    for (const char *suffix : {kCopySuffix, kOriginSuffix, kLockSuffix})
        ::unlinkat(m_folderFd, (copy.m_name + suffix).constData(), 0);
    copy.release();
}

QString RecoveryStore::setAside(LeftCopy &copy)
{
    const QByteArray aside = copy.m_name + kSetAsideInfix;
    const int renamed = ::renameat(m_folderFd, (copy.m_name + kCopySuffix).constData(), m_folderFd,
                                   (aside + kCopySuffix).constData());
    const int error = errno;
    if (renamed == 0) {
        ::renameat(m_folderFd, (copy.m_name + kOriginSuffix).constData(), m_folderFd,
                   (aside + kOriginSuffix).constData());
        ::unlinkat(m_folderFd, (copy.m_name + kLockSuffix).constData(), 0);
    }
    copy.release();
    if (renamed != 0)
        throw InOutError(error, copy.path);
    return pathOf(aside + kCopySuffix);
}

void RecoveryStore::adopt(LeftCopy &copy)
{
    if (::renameat(m_folderFd, (copy.m_name + kCopySuffix).constData(), m_folderFd,
                   (m_name + kCopySuffix).constData())
        != 0) {
        const int error = errno;
        copy.release();
        throw InOutError(error, copy.path);
    }
    m_hasCopy = true;
    if (::renameat(m_folderFd, (copy.m_name + kOriginSuffix).constData(), m_folderFd,
                   (m_name + kOriginSuffix).constData())
        == 0) {
        m_writtenOrigin = copy.origin;
    } else {
        m_writtenOrigin.reset();
        ::unlinkat(m_folderFd, (m_name + kOriginSuffix).constData(), 0);
    }
    ::unlinkat(m_folderFd, (copy.m_name + kLockSuffix).constData(), 0);
    copy.release();
}
