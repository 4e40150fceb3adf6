/*
 * Turns texts into escaped local 8-bit bytes and writes them at once to standard output or error.
 * A failed write to output leaves its reason in errno, which tellOutputLost reports on standard
 * error. A filter for Qt's own messages sits on top.
 */
#include "commandline/Terminal.h"

#include "commandline/StandardStreams.h"
#include "text/ControlCharacters.h"

#include <QByteArray>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// The bytes of one line for the terminal: control characters escaped but
// the line's end.
QByteArray lineBytes(const QString &line)
{
    // The final LF is set aside before escaping and put back after. From "a", LF, "b", LF the
    // first LF becomes a visible \n and only the last ends the line.
    const bool ended = line.endsWith(QLatin1Char('\n'));
    QString shown = EscapeControlCharacters(ended ? line.chopped(1) : line);
    if (ended)
        shown += QLatin1Char('\n');
    return shown.toLocal8Bit();
}

// The program's own text of several lines, each as lineBytes() gives it.
QByteArray linesBytes(const QString &text)
{
    QByteArray bytes;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Text ending in LF splits into a last empty piece, which is dropped; empty pieces before it
    // are blank lines and keep their LF.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size())
            bytes += lineBytes(lines.at(i) + QLatin1Char('\n'));
        else if (!lines.at(i).isEmpty())
            bytes += lineBytes(lines.at(i));
    }
    return bytes;
}

bool writeOut(const QByteArray &bytes)
{
    // Opened on /dev/null at start, where it was closed: still a failure.
    if (StandardStreamWasClosed(STDOUT_FILENO)) {
        errno = EBADF;
        return false;
    }
    // Cleared so that tellOutputLost cannot report an older error. The flush makes a full disk
    // show now, not at exit.
    errno = 0;
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout)
        == std::size_t(bytes.size())
        && std::fflush(stdout) == 0;
}

// Reads errno, so it must directly follow the failed writeOut().
bool tellOutputLost()
{
    PrintOnStandardError(QStringLiteral("calvex: standard output: ")
                         + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('\n'));
    return false;
}

void writeError(const QByteArray &bytes)
{
    if (StandardStreamWasClosed(STDERR_FILENO))
        return;
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

bool PrintOnStandardOutput(const QString &line)
{
    return writeOut(lineBytes(line)) || tellOutputLost();
}

void PrintOnStandardError(const QString &line)
{
    writeError(lineBytes(line));
}

bool PrintLinesOnStandardOutput(const QString &text)
{
    return writeOut(linesBytes(text)) || tellOutputLost();
}

void PrintLinesOnStandardError(const QString &text)
{
    writeError(linesBytes(text));
}

namespace {

QtMessageHandler g_qtHandler = nullptr;

void passOnlyErrors(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (g_qtHandler)
        g_qtHandler(type, context, text);
    else
        PrintOnStandardError(qFormatLogMessage(type, context, text) + QLatin1Char('\n'));
}

} // namespace

void PassOnlyQtErrors()
{
    // Call once: a second call would store passOnlyErrors as its own previous handler, and it
    // would then call itself without end.
    g_qtHandler = qInstallMessageHandler(passOnlyErrors);
}
