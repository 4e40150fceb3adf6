/*
 * Runs a program to its end as a child process without display variables, and collects its exit
 * code and output.
 */
#include "support/ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>

Outcome RunWithoutDisplay(const QString &program, const QStringList &arguments,
                          const QString &folder, const QStringList &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    // Applied after the removal, so extra can bring a removed variable back. Only the first '='
    // splits: "A=b=c" sets A to "b=c".
    for (const QString &variable : extra)
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    Outcome outcome;
    // Also false when the program could not start; status then stays -1 and both outputs empty.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    // After a crash the exit code means nothing, so -1 stays, but the output is still returned.
    if (process.exitStatus() == QProcess::NormalExit)
        outcome.status = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}
