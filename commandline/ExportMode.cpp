#include "commandline/ExportMode.h"

#include "circuit/Run.h"
#include "commandline/CommandLine.h"
#include "commandline/HeadlessSession.h"
#include "filesystem/ExportFile.h"
#include "filesystem/Paths.h"
#include "filesystem/Temporaries.h"
#include "text/Errors.h"
#include "text/FileNames.h"

#include <QDir>

#include <optional>

#include <unistd.h>

namespace {

// The line of a Run that refused a phase. The window's status panel then
// shows the gate count alone (" and 2 CBB set to default"); this line says
// what was written, where the phases stopped and what was filled. Qubits
// and steps are counted from 0, as the cells' accessible names count them.
QString refusedRunText(const RunPlan &plan)
{
    const PhaseStep &refused = plan.phases.constLast();
    return QStringLiteral("the four files written, %1 stopping before the refused phase at "
                          "qubit %2, step %3; %4 EDB and %5 CBB set to default")
        .arg(QLatin1String(kPhasesFile))
        .arg(refused.row)
        .arg(refused.column)
        .arg(plan.filledPhases)
        .arg(plan.filledGates);
}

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
            session.report(file, name + QStringLiteral(": ") + FileFailureText(error));
            return;
        }
    }
    if (plan.failure) {
        session.report(file, ErrorReportText(plan.failure->message));
        return;
    }
    session.printResult(
        file, plan.phaseRefused ? refusedRunText(plan) : plan.fillsText.value_or(QString()));
}

} // namespace

int RunExportMode(const CommandLine &line)
{
    HeadlessSession session;
    const OneSweepPerFolder sweeps; // a folder is swept once, whatever its circuits
    QString output;
    bool enterable = true;
    if (!line.output.isEmpty()) {
        if (!session.checkOutputFolder(line.output))
            return session.exitStatus();
        output = session.absolutePath(line.output);
        // The window writes into its working directory, which it must enter.
        enterable = ::access(FileNameBytes(output).constData(), X_OK) == 0;
    }
    for (const QString &file : line.files) {
        const std::optional<Circuit> circuit = session.open(file);
        if (!circuit)
            continue;
        if (!enterable) {
            session.report(line.output, QStringLiteral("Cannot enter the folder."));
            continue;
        }
        const QDir folder(output.isEmpty() ? FolderOf(AbsolutePath(session.absolutePath(file)))
                                           : output);
        exportOpened(session, file, *circuit, folder.path());
    }
    return session.exitStatus();
}
