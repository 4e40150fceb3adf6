/*
 * Turns failures into the sentences a user reads. An InOutError picks its wording from an errno
 * value and the path when it is built, and can later add the system's own words; FailureOf runs a
 * piece of work and reduces whatever it throws to one message. ErrorReportText prepares a message
 * for showing, shortening a long one through ShortenedForDisplay before it ends the sentence.
 */
#include "text/Errors.h"

#include "text/FileNames.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>

// m_utf8 is converted from m_message, not from the moved-from parameter, so m_message has to be
// declared first.
CalvexError::CalvexError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{ }

InOutError::InOutError(int errorNumber, const QString &path)
    : CalvexError(messageFor(errorNumber, path))
    , m_errorNumber(errorNumber)
    , m_path(path)
{ }

QString InOutError::systemWords() const
{
    // Only the bare numbered message gains from the system's words: error 5 reads "I/O error 5"
    // and gets them, while "File not found" gets an empty string here.
    if (message() != QStringLiteral("I/O error %1").arg(m_errorNumber))
        return QString();
    return QString::fromLocal8Bit(std::strerror(m_errorNumber));
}

QString InOutError::messageWithSystemWords() const
{
    const QString words = systemWords();
    return words.isEmpty() ? message()
                           : message() + QStringLiteral(" (") + words + QLatin1Char(')');
}

QString InOutError::messageFor(int errorNumber, const QString &path)
{
    switch (errorNumber) {
    case ENOENT: {
        // Linux says ENOENT both for a missing file and for a missing folder on
        // the way to it; the user is told which of the two it was. A folder
        // removed while it was the working directory still answers, but has
        // no links left.
        const QByteArray name = FileNameBytes(path);
        const qsizetype slash = name.lastIndexOf('/');
        // The folder to look in: "c.orv" gives ".", "/c.orv" gives "/", and "a/b/c.orv" gives
        // "a/b".
        const QByteArray folder = slash < 0 ? QByteArray(".")
            : slash == 0                    ? QByteArray("/")
                                            : name.left(slash);
        struct stat info;
        const bool there
            = ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_nlink > 0;
        return there ? QStringLiteral("File not found") : QStringLiteral("Invalid filename");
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

QString ShortenedForDisplay(const QString &message)
{
    // Only the text between the first and last quote is shortened, so the words around it survive
    // and a name with its own apostrophe stays one piece. Without two quotes the whole message is
    // the range.
    qsizetype begin = message.indexOf(QLatin1Char('\''));
    qsizetype end = message.lastIndexOf(QLatin1Char('\''));
    if (begin < 0 || end <= begin) {
        begin = 0;
        end = message.size();
    } else {
        ++begin;
    }
    if (end - begin <= kDisplayedWhole)
        return message;
    // Never split a surrogate pair.
    qsizetype headEnd = begin + kDisplayedEnds;
    if (message.at(headEnd - 1).isHighSurrogate())
        --headEnd;
    qsizetype tailBegin = end - kDisplayedEnds;
    if (message.at(tailBegin).isLowSurrogate())
        ++tailBegin;
    // The count is in UTF-16 units and includes any surrogate half that the head or tail gave up.
    return message.left(headEnd)
        + QStringLiteral("\u2026 (%1 characters left out) \u2026").arg(tailBegin - headEnd)
        + message.mid(tailBegin);
}

QString ErrorReportText(const QString &message)
{
    const QString shown = ShortenedForDisplay(message);
    // The comparison is by character code: a final letter or digit gets a full stop, while a final
    // '.', ')' or single quote sorts no higher and is left alone.
    if (!shown.isEmpty() && shown.back() > QLatin1Char('.'))
        return shown + QLatin1Char('.');
    return shown;
}

// An empty optional means success; a failure with an empty message still holds a value. The
// bad_alloc handler must stay ahead of std::exception, its base, or it would never be reached.
std::optional<QString> FailureOf(const std::function<void()> &work)
{
    try {
        work();
        return std::nullopt;
    } catch (const CalvexError &error) {
        return error.message();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Unexpected failure");
    }
}
