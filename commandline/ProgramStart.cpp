#include "commandline/ProgramStart.h"

#include "commandline/CommandLine.h"
#include "commandline/ExportMode.h"
#include "commandline/HelpText.h"
#include "commandline/PictureMode.h"
#include "commandline/QasmMode.h"
#include "commandline/StandardStreams.h"
#include "commandline/Terminal.h"
#include "filesystem/RegularFile.h"
#include "text/Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>

#include <dlfcn.h>
#include <functional>
#include <unistd.h>

namespace {

// Runs a mode without a window on a QCoreApplication: no platform plugin,
// no display, whatever the environment names.
int runOnCore(char *program, const std::function<int()> &mode)
{
    PassOnlyQtErrors();
    int argc = 1;
    char *argv[] = {program, nullptr};
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Calvex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CALVEX_VERSION));
    // A file-size limit then fails a write like a full disk.
    IgnoreFileSizeSignal();
    return mode();
}

// The program's own folder, from the kernel: the window's part lies beside
// it in the build, and under the library folder once installed.
QByteArray programFolder()
{
    QByteArray path(4096, '\0');
    const ssize_t got = ::readlink("/proc/self/exe", path.data(), std::size_t(path.size()));
    if (got <= 0 || got >= path.size())
        return QByteArray();
    path.truncate(got);
    return path.left(path.lastIndexOf('/'));
}

int runWindowPart(int argc, char *argv[])
{
    const QByteArray folder = programFolder();
    const QList<QByteArray> places
        = {folder + '/' + QByteArray(CALVEX_WINDOW_PART_FROM_PROGRAM), folder};
    // Where the module is in neither place, the line says where it was looked for.
    QString why = folder.isEmpty()
        ? QStringLiteral("the program's folder is unknown")
        : QStringLiteral("no calvex-window.so in %1 or %2")
              .arg(QDir::cleanPath(QFile::decodeName(places[0])), QFile::decodeName(places[1]));
    for (const QByteArray &place : places) {
        const QByteArray path = place + "/calvex-window.so";
        if (folder.isEmpty() || ::access(path.constData(), F_OK) != 0)
            continue;
        void *part = ::dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!part) {
            why = QString::fromLocal8Bit(::dlerror());
            break;
        }
        using Entry = int (*)(int, char **);
        const auto entry = reinterpret_cast<Entry>(::dlsym(part, "CalvexRunWindowPart"));
        if (!entry) {
            why = QFile::decodeName(path) + QStringLiteral(": it has no entry");
            break;
        }
        return entry(argc, argv);
    }
    PrintOnStandardError(QStringLiteral("calvex: cannot load the window's part of the program: ")
                         + why + QLatin1Char('\n'));
    return kExitFailure;
}

} // namespace

int RunCalvex(int argc, char *argv[])
{
    // Before anything could open a descriptor of its own.
    OpenClosedStandardStreams();
    const CommandLine line = ParseCommandLine(ArgumentsOf(argc, argv));
    switch (line.mode) {
    case CommandLine::Mode::Help:
        return PrintLinesOnStandardOutput(HelpText()) ? kExitSuccess : kExitFailure;
    case CommandLine::Mode::Version:
        return PrintOnStandardOutput(VersionText()) ? kExitSuccess : kExitFailure;
    case CommandLine::Mode::UsageError:
        PrintOnStandardError(QStringLiteral("calvex: ") + line.error + QLatin1Char('\n'));
        PrintLinesOnStandardError(UsageText());
        return kExitUsage;
    case CommandLine::Mode::Export:
        return runOnCore(argv[0], [&line] { return RunExportMode(line); });
    case CommandLine::Mode::Qasm:
        return runOnCore(argv[0], [&line] { return RunQasmMode(line); });
    case CommandLine::Mode::Picture:
        if (!PictureNeedsFonts(line) && !line.colourNamesWanted) {
            return runOnCore(argv[0], [&line] { return RunPictureMode(line, WriteCorePicture); });
        }
        break;
    case CommandLine::Mode::Editor:
        break;
    }
    return runWindowPart(argc, argv);
}
