#pragma once

#include <QByteArray>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

// Files reached by the bytes of their names, so that a test of names that
// are not UTF-8 makes and checks them without the program's code or Qt's
// file classes, which would read those names as other ones.

// The bytes of the file at path, or nothing.
inline std::optional<QByteArray> BytesAt(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

inline bool WriteBytesAt(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && whole;
}

// Removes the folder and all it holds: QTemporaryDir, going by Qt's names,
// cannot remove a name that is not UTF-8.
inline void RemoveTree(const QByteArray &path)
{
    if (DIR *entries = ::opendir(path.constData())) {
        while (const dirent *entry = ::readdir(entries)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            const QByteArray inside = path + '/' + name;
            if (::unlink(inside.constData()) != 0)
                RemoveTree(inside);
        }
        ::closedir(entries);
    }
    ::rmdir(path.constData());
}

// The working directory's bytes; empty where it cannot be told.
inline QByteArray WorkingDirectoryBytes()
{
    char *folder = ::getcwd(nullptr, 0);
    const QByteArray bytes(folder ? folder : "");
    std::free(folder);
    return bytes;
}
