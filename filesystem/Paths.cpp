/*
 * Turns a path into bytes for each system call that takes one, while cleaning and splitting paths
 * works on their text alone.
 */
#include "filesystem/Paths.h"

#include "text/FileNames.h"

#include <QDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

QString CurrentFolder()
{
    // Given no buffer, getcwd allocates one that fits, so it is freed below.
    char *folder = ::getcwd(nullptr, 0);
    if (!folder)
        return QString();
    const QString name = FileNameFromBytes(QByteArray(folder));
    std::free(folder);
    return name;
}

bool EnterFolder(const QString &folder)
{
    return ::chdir(FileNameBytes(folder).constData()) == 0;
}

QString AbsolutePath(const QString &path)
{
    // QDir::cleanPath works on the text alone, so held bytes pass unharmed.
    if (path.isEmpty())
        return path;
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    // From /a/b, ../c becomes /a/c.
    return QDir::cleanPath(CurrentFolder() + QLatin1Char('/') + path);
}

QString FolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // /a gives /, a/b gives a, and a/b/ gives a/b.
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

PathKind KindOf(const QString &path)
{
    struct stat info;
    // A link whose target is gone fails stat, so it counts as Missing.
    if (path.isEmpty() || ::stat(FileNameBytes(path).constData(), &info) != 0)
        return PathKind::Missing;
    return S_ISREG(info.st_mode) ? PathKind::File
        : S_ISDIR(info.st_mode)  ? PathKind::Folder
                                 : PathKind::Other;
}
