#include "commandline/WindowProgram.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kWindowProgramName[] = "calvex-window";

// The folder of this program's own file, as the kernel knows it; empty when
// it cannot tell.
QByteArray ownFolder()
{
    QByteArray path(PATH_MAX, '\0');
    const ssize_t got = ::readlink("/proc/self/exe", path.data(), std::size_t(path.size()));
    if (got <= 0 || got >= path.size())
        return QByteArray();
    path.truncate(got);
    return path.left(path.lastIndexOf('/'));
}

// The folder with every link resolved; empty where it does not exist.
QByteArray resolved(const char *folder)
{
    char *real = folder ? ::realpath(folder, nullptr) : nullptr;
    if (!real)
        return QByteArray();
    QByteArray path(real);
    std::free(real);
    return path;
}

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QByteArray WindowProgramPath(const WindowProgramPlaces &places)
{
    const QByteArray folder = ownFolder();
    const QByteArray built = resolved(places.buildFolder);
    if (!folder.isEmpty() && !built.isEmpty() && folder == built)
        return folder + '/' + kWindowProgramName;
    return QByteArray(places.installed);
}

QString ExecWindowProgram(const QByteArray &path, char *argv[])
{
    // O_PATH opens nothing: a FIFO does not block, and the file need not be
    // readable; with O_NOFOLLOW a link is opened as the link itself.
    const int fd = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return systemWords(errno);
    struct stat file = {};
    QString why;
    if (::fstat(fd, &file) != 0)
        why = systemWords(errno);
    else if (S_ISLNK(file.st_mode))
        why = QStringLiteral("it is a link, not the program's own file");
    else if (!S_ISREG(file.st_mode))
        why = QStringLiteral("it is not a regular file");
    else if (file.st_uid != 0 && file.st_uid != ::geteuid())
        why = QStringLiteral("it belongs to another user");
    else if (file.st_mode & (S_IWGRP | S_IWOTH))
        why = QStringLiteral("others can write to it");
    if (why.isEmpty()) {
        ::fexecve(fd, argv, environ);
        why = systemWords(errno);
    }
    ::close(fd);
    return why;
}
