#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

// Failures end the command that raised them; the command runner catches them
// and shows the error report. Each carries the message the user sees.
class CalvexError : public std::exception
{
public:
    explicit CalvexError(QString message);
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that is not an integer.
class ConvertError : public CalvexError
{
public:
    using CalvexError::CalvexError;
};

// A dimension that parses but lies outside what the grid holds.
class RangeError : public CalvexError
{
public:
    using CalvexError::CalvexError;
};

// A file operation that failed; the message is chosen from errno.
class InOutError : public CalvexError
{
public:
    InOutError(int errorNumber, const QString &path);
    int errorNumber() const noexcept { return m_errorNumber; }
    // The file the operation was on, as the code named it.
    const QString &path() const noexcept { return m_path; }
    static QString messageFor(int errorNumber, const QString &path);
    // The system's own words for an error the message names only by its
    // number ("I/O error 27" is "File too large"); empty for the others.
    QString systemWords() const;
    // The message with those words after it, where there are any:
    // "I/O error 28 (No space left on device)".
    QString messageWithSystemWords() const;

private:
    int m_errorNumber;
    QString m_path;
};

// Runs work: the one place where what it raised becomes the message the
// user is told (a CalvexError's own, "Out of memory", a standard exception's
// words, "Unexpected failure"). Nothing when work ended normally. The window
// shows it as the error report, the command line as a line of its own.
std::optional<QString> FailureOf(const std::function<void()> &work);

// The error report's text: a full stop is added when the message does not
// already end in punctuation that sorts at or before '.'. A huge quoted text
// (a whole file line, say) is shortened as ShortenedForDisplay does, so the
// box stays readable; the error's own message stays whole.
QString ErrorReportText(const QString &message);

// The message with the text between its first and last quote (the whole
// message when it quotes nothing) cut to its first and last
// kDisplayedEnds characters around a note of how many were left out, when
// that text is longer than kDisplayedWhole.
inline constexpr qsizetype kDisplayedEnds = 200;
inline constexpr qsizetype kDisplayedWhole = 500;
QString ShortenedForDisplay(const QString &message);
