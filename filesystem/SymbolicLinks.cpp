/*
 * Resolves links at the last component of a path by hand, one per round, so that each link in a
 * chain passes the ownership rule before its target is read. The round ends at the first name that
 * is missing or no link.
 */
#include "filesystem/SymbolicLinks.h"

#include "filesystem/RegularFile.h"
#include "text/Errors.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder a name is in, as a path.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

bool mayFollow(const struct stat &link, const QByteArray &path)
{
    if (link.st_uid == ::geteuid())
        return true;
    struct stat folder;
    if (::stat(folderOf(path).constData(), &folder) != 0)
        return false;
    const mode_t shared = S_ISVTX | S_IWOTH;
    // In a folder of mode 1777 owned by root, another user's link is refused and root's own
    // passes; in one of mode 0755 any link passes.
    return (folder.st_mode & shared) != shared || folder.st_uid == link.st_uid;
}

} // namespace

QByteArray FollowLinksToWrite(QByteArray path, const QString &shown)
{
    // The bound ends a cycle such as a to b to a, which fails with ELOOP.
    for (int links = 0; links < 40; ++links) {
        struct stat info;
        if (::lstat(path.constData(), &info) != 0) {
            if (errno == ENOENT)
                return path;
            RaiseInOutError(shown);
        }
        if (!S_ISLNK(info.st_mode))
            return path;
        if (!mayFollow(info, path))
            throw InOutError(EACCES, shown);
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size
            = ::readlink(path.constData(), target.data(), std::size_t(target.size()));
        if (size < 0)
            RaiseInOutError(shown);
        target.resize(size);
        if (!target.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            // A relative target counts from the link's folder: /home/u/a pointing to b/c becomes
            // /home/u/b/c.
            target.prepend(slash < 0 ? QByteArray() : path.left(slash + 1));
        }
        path = target;
    }
    throw InOutError(ELOOP, shown);
}
