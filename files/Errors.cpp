#include "files/Errors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

CalvexError::CalvexError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{ }

InOutError::InOutError(int errorNumber, const QString &path)
    : CalvexError(messageFor(errorNumber, path))
    , m_errorNumber(errorNumber)
{ }

QString InOutError::messageFor(int errorNumber, const QString &path)
{
    switch (errorNumber) {
    case ENOENT: {
        // Linux says ENOENT both for a missing file and for a missing folder on
        // the way to it; the user is told which of the two it was.
        const QString folder = QFileInfo(path).absolutePath();
        return QFileInfo(folder).isDir() ? QStringLiteral("File not found")
                                         : QStringLiteral("Invalid filename");
    }
    case ENOTDIR:
    case ENAMETOOLONG:
        return QStringLiteral("Invalid filename");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many open files");
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return QStringLiteral("File access denied");
    default:
        return QStringLiteral("I/O error %1").arg(errorNumber);
    }
}

QString ErrorReportText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
