/*
 * Picks names for temporary files and sweeps away the ones left behind. A sweep lists a folder,
 * filters the entries with IsTemporaryName() and hands each match to RemoveTemporaryIfStale(),
 * which decides by type, owner and lock. RemoveStaleTemporariesOnce() puts a per-thread record of
 * swept folders in front of that, kept by the outermost OneSweepPerFolder.
 */
#include "filesystem/Temporaries.h"

#include "text/FileNames.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr char kPrefix[] = ".cvx";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kNameLength = kPrefixLength + 6;

} // namespace

QByteArray TemporaryName()
{
    QByteArray name(kPrefix);
    // The array's size counts its closing NUL, so one is taken off: 63 - 1 = 62, and bounded()
    // gives 0 to 61.
    while (std::size_t(name.size()) < kNameLength)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

bool IsTemporaryName(const char *name)
{
    // The length check must come first: strchr also finds the closing NUL, so a shorter name could
    // otherwise pass the loop below.
    if (std::strlen(name) != kNameLength || std::strncmp(name, kPrefix, kPrefixLength) != 0)
        return false;
    for (std::size_t i = kPrefixLength; i < kNameLength; ++i) {
        if (!std::strchr(kLetters, name[i]))
            return false;
    }
    return true;
}

bool LockTemporary(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void RemoveTemporaryIfStale(int dir, const char *name, unsigned user, Wait wait)
{
    // A link at the name makes the open fail, and a pipe there cannot block it before fstat has
    // shown what it is.
    const long flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    long fd = ::syscall(SYS_openat, dir, name, O_RDONLY | flags);
    if (fd < 0)
        fd = ::syscall(SYS_openat, dir, name, O_WRONLY | flags); // a write-only mode
    if (fd < 0)
        return;
    struct stat opened;
    struct stat named;
    // The lock first, then the name checked to be still the file locked, so
    // a program that has just made it and not yet locked it finds its name
    // gone once it holds the lock, and takes another.
    const long lock = wait == Wait::ForHolder ? LOCK_EX : LOCK_EX | LOCK_NB;
    // The lock is still held while the name is removed; closing fd then lets it go.
    if (::syscall(SYS_fstat, fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == user
        && ::syscall(SYS_flock, fd, lock) == 0
        && ::syscall(SYS_newfstatat, dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::syscall(SYS_unlinkat, dir, name, 0);
    ::syscall(SYS_close, fd);
}

void RemoveStaleTemporaries(int dir)
{
    // Opened afresh because an O_PATH descriptor cannot be listed; closedir() then closes this one
    // and leaves the caller's dir open.
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR *entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    const unsigned user = ::geteuid();
    while (const dirent *entry = ::readdir(entries)) {
        // Some file systems report no type, so DT_UNKNOWN passes here and fstat settles it later.
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)
            && IsTemporaryName(entry->d_name))
            RemoveTemporaryIfStale(dir, entry->d_name, user, Wait::No);
    }
    ::closedir(entries);
}

void RemoveStaleTemporaries(const QString &folder)
{
    const int dir = ::open(FileNameBytes(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    RemoveStaleTemporaries(dir);
    ::close(dir);
}

namespace {

thread_local OneSweepPerFolder *t_sweeps = nullptr;
// Folders held open at most: a batch into more folders than this sweeps a
// folder again once it has come and gone, rather than run out of
// descriptors.
constexpr std::size_t kFoldersKept = 64;

} // namespace

OneSweepPerFolder::OneSweepPerFolder()
    : m_outer(t_sweeps)
{
    // An inner object never registers, so its m_swept stays empty and its end leaves the outer one
    // in place.
    if (!m_outer)
        t_sweeps = this;
}

OneSweepPerFolder::~OneSweepPerFolder()
{
    if (t_sweeps == this)
        t_sweeps = nullptr;
    for (const Folder &folder : m_swept)
        ::close(folder.fd);
}

void RemoveStaleTemporariesOnce(int dir)
{
    OneSweepPerFolder *const sweeps = t_sweeps;
    struct stat info;
    if (!sweeps || ::fstat(dir, &info) != 0) {
        RemoveStaleTemporaries(dir);
        return;
    }
    for (const OneSweepPerFolder::Folder &folder : sweeps->m_swept) {
        if (folder.device == info.st_dev && folder.inode == info.st_ino)
            return;
    }
    RemoveStaleTemporaries(dir);
    // Where this fails the folder goes unrecorded, and the next save there sweeps it again.
    const int kept = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
    if (kept < 0)
        return;
    // The folder recorded first makes room: a 65th closes the 1st.
    if (sweeps->m_swept.size() == kFoldersKept) {
        ::close(sweeps->m_swept.front().fd);
        sweeps->m_swept.erase(sweeps->m_swept.begin());
    }
    sweeps->m_swept.push_back({kept, info.st_dev, info.st_ino});
}
