#include "commandline/ExportMode.h"

#include "circuit/Run.h"
#include "commandline/CommandLine.h"
#include "commandline/HeadlessSession.h"
#include "filesystem/ExportFile.h"
#include "filesystem/Temporaries.h"
#include "text/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <unistd.h>

namespace {

// Run of one circuit that opened, its files written into folder, and its
// lines: the fill counts, or what the window's boxes would say, a file that
// cannot be written named with why.
void exportOpened(HeadlessSession &session, const QString &file, const Circuit &circuit,
                  const QString &folder)
{
    const RunPlan plan = PlanRun(circuit);
    for (qsizetype i = 0; i < plan.files.size(); ++i) {
        const QString name = QLatin1String(kExportFileNames[std::size_t(i)]);
        // The range box comes before the phase file, which ends at the phase.
        if (name == QLatin1String(kPhasesFile) && plan.phaseRefused)
            session.report(file, QString::fromLatin1(kPhaseRangeMessage));
        try {
            WriteExportFile(QDir(folder).filePath(name), plan.files[i]);
        } catch (const InOutError &error) {
            // The window's box says what failed; here the line also names the
            // file, and a number the system's words for it.
            const QString words = error.systemWords();
            session.report(file,
                           name + QStringLiteral(": ")
                               + (words.isEmpty() ? ErrorReportText(error.message())
                                                  : error.message() + QStringLiteral(" (") + words
                                          + QStringLiteral(").")));
            return;
        }
    }
    if (plan.failure) {
        session.report(file, ErrorReportText(plan.failure->message));
        return;
    }
    session.printResult(file, plan.fillsText.value_or(QString()));
}

} // namespace

int RunExportMode(const CommandLine &line)
{
    HeadlessSession session;
    const OneSweepPerFolder sweeps; // a folder is swept once, whatever its circuits
    QString output;
    bool enterable = true;
    if (!line.output.isEmpty()) {
        output = session.absolutePath(line.output);
        const QFileInfo folder(output);
        if (!folder.isDir()) {
            session.report(line.output,
                           folder.exists() ? QStringLiteral("Not a folder")
                                           : QStringLiteral("No such folder"));
            return session.exitStatus();
        }
        // The window writes into its working directory, which it must enter.
        enterable = ::access(QFile::encodeName(output).constData(), X_OK) == 0;
    }
    for (const QString &file : line.files) {
        const std::optional<Circuit> circuit = session.open(file);
        if (!circuit)
            continue;
        if (!enterable) {
            session.report(line.output, QStringLiteral("Cannot enter the folder"));
            continue;
        }
        const QDir folder(output.isEmpty() ? QFileInfo(session.absolutePath(file)).absolutePath()
                                           : output);
        exportOpened(session, file, *circuit, folder.path());
    }
    return session.exitStatus();
}
