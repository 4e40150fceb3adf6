#include "commandline/HeadlessSession.h"

#include "circuit/CircuitLines.h"
#include "commandline/CommandLine.h"
#include "commandline/Terminal.h"
#include "text/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

HeadlessSession::HeadlessSession()
    : m_startFolder(QDir::currentPath())
{ }

std::optional<Circuit> HeadlessSession::open(const QString &file)
{
    // The window's Open says only that a folder cannot be read; here the
    // line says what it is.
    if (QFileInfo(absolutePath(file)).isDir()) {
        report(file, QStringLiteral("Is a folder, not a circuit file."));
        return std::nullopt;
    }
    // As the window's Open: the whole file is read before anything is
    // judged, then the counts cut the grid; a failure is its error report.
    try {
        QList<int> cutLines;
        Circuit circuit = CircuitFromLines(ReadCircuitFileLines(absolutePath(file), &cutLines));
        CutToDimensions(circuit);
        const QList<int> kept = KeptCutLines(circuit, cutLines);
        if (!kept.isEmpty())
            report(file, CutLinesText(kept));
        return circuit;
    } catch (const CalvexError &error) {
        report(file, ErrorReportText(error.message()));
    } catch (const std::bad_alloc &) {
        report(file, ErrorReportText(QStringLiteral("Out of memory")));
    }
    return std::nullopt;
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

void HeadlessSession::report(const QString &subject, const QString &text)
{
    PrintOnStandardError(QStringLiteral("calvex: ") + subject + QStringLiteral(": ") + text
                         + QLatin1Char('\n'));
    m_failed = true;
}

QString HeadlessSession::absolutePath(const QString &given) const
{
    // An empty name names no file, as in the window, not the starting folder.
    if (given.isEmpty())
        return given;
    return QDir(m_startFolder).absoluteFilePath(given);
}

bool HeadlessSession::checkOutputFolder(const QString &folder)
{
    const QFileInfo info(absolutePath(folder));
    if (info.isDir())
        return true;
    report(folder,
           info.exists() ? QStringLiteral("Not a folder.") : QStringLiteral("No such folder."));
    return false;
}

int HeadlessSession::exitStatus() const
{
    return m_failed ? kExitFailure : kExitSuccess;
}
