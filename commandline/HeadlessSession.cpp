#include "commandline/HeadlessSession.h"

#include "circuit/CircuitLines.h"
#include "commandline/CommandLine.h"
#include "commandline/Terminal.h"
#include "filesystem/Paths.h"
#include "text/Errors.h"
#include "text/FileNames.h"

#include <QList>

#include <sys/stat.h>

HeadlessSession::HeadlessSession()
    : m_startFolder(CurrentFolder())
{ }

std::optional<Circuit> HeadlessSession::open(const QString &file)
{
    // The window's Open says only that a folder cannot be read; here the
    // line says what it is.
    if (KindOf(absolutePath(file)) == PathKind::Folder) {
        report(file, QStringLiteral("Is a folder, not a circuit file."));
        return std::nullopt;
    }
    // As the window's Open: the whole file is read before anything is
    // judged, then the counts cut the grid; a failure is its error report.
    std::optional<Circuit> circuit;
    run(file, [&] {
        const OpenedCircuit opened = ReadOpenedCircuit(absolutePath(file));
        opened.raiseRefusal();
        if (!opened.keptCutLines.isEmpty())
            report(file, CutLinesText(opened.keptCutLines));
        circuit = opened.circuit;
    });
    return circuit;
}

bool HeadlessSession::run(const QString &subject, const std::function<void()> &work)
{
    // A file that failed is said as every mode says it, the system's words
    // for a number included.
    std::optional<QString> fileFailure;
    const std::optional<QString> failure = FailureOf([&work, &fileFailure] {
        try {
            work();
        } catch (const InOutError &error) {
            fileFailure = FileFailureText(error);
            throw;
        }
    });
    if (failure)
        report(subject, fileFailure.value_or(ErrorReportText(*failure)));
    return !failure;
}

void HeadlessSession::printResult(const QString &file, const QString &text)
{
    // Once standard output fails, the lines after are lost as well: said once.
    if (m_outputLost)
        return;
    if (!PrintOnStandardOutput(file + QStringLiteral(": ") + text + QLatin1Char('\n'))) {
        m_outputLost = true;
        m_failed = true;
    }
}

QString FileFailureText(const InOutError &error)
{
    // A message closed by the words' bracket still ends the sentence.
    return error.systemWords().isEmpty() ? ErrorReportText(error.message())
                                         : error.messageWithSystemWords() + QLatin1Char('.');
}

void HeadlessSession::report(const QString &subject, const QString &text)
{
    warn(subject, text);
    m_failed = true;
}

void HeadlessSession::warn(const QString &subject, const QString &text)
{
    PrintOnStandardError(QStringLiteral("calvex: ") + subject + QStringLiteral(": ") + text
                         + QLatin1Char('\n'));
}

QString HeadlessSession::absolutePath(const QString &given) const
{
    // An empty name names no file, as in the window, not the starting folder.
    // A starting folder since removed leaves the name to the system, which
    // says so.
    if (given.isEmpty() || given.startsWith(QLatin1Char('/')) || m_startFolder.isEmpty())
        return given;
    if (m_startFolder.endsWith(QLatin1Char('/')))
        return m_startFolder + given;
    return m_startFolder + QLatin1Char('/') + given;
}

bool HeadlessSession::checkOutputFolder(const QString &folder)
{
    const PathKind kind = KindOf(absolutePath(folder));
    if (kind == PathKind::Folder)
        return true;
    report(folder,
           kind != PathKind::Missing ? QStringLiteral("Not a folder.")
                                     : QStringLiteral("No such folder."));
    return false;
}

int HeadlessSession::exitStatus() const
{
    return m_failed ? kExitFailure : kExitSuccess;
}

bool IsSameFile(const QString &a, const QString &b)
{
    struct stat first = {};
    struct stat second = {};
    return ::stat(FileNameBytes(a).constData(), &first) == 0
        && ::stat(FileNameBytes(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}
