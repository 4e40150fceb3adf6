/*
 * Decides which process does the work. RunCalvex parses the arguments and offers them to
 * RunWithoutWindow, which either finishes the job and gives an exit status or returns nothing. In
 * the second case the process is replaced by the window's program, so the code after the exec runs
 * only when that failed.
 */
#include "commandline/ProgramStart.h"

#include "commandline/Application.h"
#include "commandline/CommandLine.h"
#include "commandline/ExportMode.h"
#include "commandline/HelpText.h"
#include "commandline/PictureMode.h"
#include "commandline/QasmMode.h"
#include "commandline/StandardStreams.h"
#include "commandline/Terminal.h"

#include <QCoreApplication>
#include <QFile>

#include <functional>

namespace {

// Runs a mode without a window on a QCoreApplication: no platform plugin,
// no display, whatever the environment names.
int runOnCore(char *program, const std::function<int()> &mode)
{
    // Installed before the application object, so notices from its construction are filtered too.
    PassOnlyQtErrors();
    // Qt sees the program's name alone, as the arguments are already parsed. QCoreApplication
    // keeps a reference to argc, so argc and argv are declared before it and outlive it.
    int argc = 1;
    char *argv[] = {program, nullptr};
    const QCoreApplication app(argc, argv);
    SetUpCoreApplication();
    return mode();
}

} // namespace

std::optional<int> RunWithoutWindow(const CommandLine &line, char *program)
{
    switch (line.mode) {
    case CommandLine::Mode::Help:
        return PrintLinesOnStandardOutput(HelpText()) ? kExitSuccess : kExitFailure;
    case CommandLine::Mode::Version:
        return PrintOnStandardOutput(VersionText()) ? kExitSuccess : kExitFailure;
    case CommandLine::Mode::UsageError:
        // The message goes through the single-line printer, so an LF in it is escaped instead of
        // splitting the line; the usage text needs its line ends.
        PrintOnStandardError(QStringLiteral("calvex: ") + line.error + QLatin1Char('\n'));
        PrintLinesOnStandardError(UsageText());
        return kExitUsage;
    case CommandLine::Mode::Export:
        return runOnCore(program, [&line] { return RunExportMode(line); });
    case CommandLine::Mode::Qasm:
        return runOnCore(program, [&line] { return RunQasmMode(line); });
    case CommandLine::Mode::Picture:
        if (PictureNeedsFonts(line) || line.colourNamesWanted)
            return std::nullopt;
        return runOnCore(program, [&line] { return RunPictureMode(line, WriteCorePicture); });
    case CommandLine::Mode::Editor:
        break;
    }
    return std::nullopt;
}

int RunCalvex(int argc, char *argv[], const WindowProgramPlaces &places)
{
    // Before anything could open a descriptor of its own.
    OpenClosedStandardStreams();
    const CommandLine line = ParseCommandLine(ArgumentsOf(argc, argv));
    // Tests whether there is a status, not its value: 0 also ends the program here.
    if (const std::optional<int> status = RunWithoutWindow(line, argv[0]))
        return *status;
    // The window's part reads the same arguments, once, itself.
    const QByteArray path = WindowProgramPath(places);
    const QString why = ExecWindowProgram(path, argv);
    PrintOnStandardError(QStringLiteral("calvex: cannot start the window's part of the program, ")
                         + QFile::decodeName(path) + QStringLiteral(": ") + why
                         + QLatin1Char('\n'));
    return kExitFailure;
}
