/*
 * Turns the program's arguments into a CommandLine and carries out the two commands that open no
 * window, export and picture. ParseCommandLine settles the mode, files and drawing options, or a
 * usage error; ExportCircuitFiles and DrawCircuitPicture take that result, open circuits through a
 * HeadlessSession, report failures to it and return its exit status. Parsing depends on one piece
 * of shared state, the colour lookup, which SetColourNames must install before a parse that is to
 * resolve a colour name. The Print functions escape control characters through lineBytes before
 * writing, and a failed write to standard output is explained from errno.
 */
#include "ui/CommandLine.h"

#include "circuit/CircuitAsPicture.h"
#include "circuit/PicturePdf.h"
#include "circuit/PictureSvg.h"
#include "circuit/PictureTex.h"
#include "circuit/Run.h"
#include "filesystem/ExportFile.h"
#include "filesystem/StandardStreams.h"
#include "filesystem/Temporaries.h"
#include "filesystem/WholeFile.h"
#include "text/ControlCharacters.h"
#include "text/Errors.h"
#include "text/Version.h"
#include "ui/HeadlessSession.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringView>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The options QApplication reads from its arguments (the X11 ones
// included), so that "calvex -style windows road.orv" works as it did
// before the program read a command line of its own.
constexpr const char *kQtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title",  "visual",
};
// These take no value, so they are kept apart from the list above: registered with a value, "-sync
// road.orv" would swallow the circuit's name.
constexpr const char *kQtFlags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

// True when both paths reach one file, through whatever links or spelling.
bool isSameFile(const QString &a, const QString &b)
{
    // Device and inode together identify a file, and stat follows symbolic links. A path that stat
    // cannot reach makes the answer false, so an output that does not exist yet never counts as
    // the circuit itself.
    struct stat first = {};
    struct stat second = {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
        && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

// Run of one circuit that opened, its files written into folder, and its
// lines: the fill counts, or what the window's boxes would say, a file that
// cannot be written named with why.
void ExportOpenedCircuit(HeadlessSession &session, const QString &file, const Circuit &circuit,
                         const QString &folder)
{
    // The whole plan is made before the first file is written. Its files carry no names: position
    // i in plan.files belongs to position i in kExportFileNames, so the two orders must stay in
    // step.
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
            // With system words the line reads like "NAME: I/O error 27 (File too large).";
            // without them ErrorReportText supplies the full stop where the message needs one.
            session.report(file,
                           name + QStringLiteral(": ")
                               + (words.isEmpty() ? ErrorReportText(error.message())
                                                  : error.message() + QStringLiteral(" (") + words
                                          + QStringLiteral(").")));
            // The first file that fails ends this circuit: later files are not tried and no fill
            // counts are printed, while files already written stay in the folder.
            return;
        }
    }
    // Checked only after the loop, so whatever files the plan holds are on disk before its failure
    // is told. A failed run gets this message in place of the result line.
    if (plan.failure) {
        session.report(file, ErrorReportText(plan.failure->message));
        return;
    }
    session.printResult(file, plan.fillsText.value_or(QString()));
}

// Null until SetColourNames is called. While it is null, a colour name is neither accepted nor
// refused; the parse asks for the lookup through colourNamesWanted instead.
ColourNames g_colourNames = nullptr;

// A --background that paints nothing: none, or the colour of that name.
// Read as SVG reads colours, in any case.
bool isNoBackground(const QString &value)
{
    return value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0
        || value.compare(QLatin1String("transparent"), Qt::CaseInsensitive) == 0;
}

// The colour of a --background #rrggbb, opaque; none for any other number.
// The other numbered forms Qt reads (#rgb, an alpha) are not the option's.
std::optional<quint32> numberedColour(const QString &value)
{
    static const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
    // Seven is '#' and six digits, which rules out #rgb and the forms with an alpha. The caller
    // has already seen the '#', so it is not tested again here.
    if (value.size() != 7)
        return std::nullopt;
    // Checked digit by digit because toUInt in base 16 also takes a 0x prefix: "#0x12ab" has the
    // right length but is refused at its 'x'.
    for (const QChar digit : QStringView(value).mid(1)) {
        if (!hexDigits.contains(digit))
            return std::nullopt;
    }
    // The top byte is the alpha, set to full: "#ff8000" gives 0x00FF8000 from its digits and
    // 0xFFFF8000 as the result. The conversion needs no success flag, since six hex digits cannot
    // fail or overflow.
    return 0xFF000000 | value.mid(1).toUInt(nullptr, 16);
}

// The drawing options of --picture; the error of the first that is wrong,
// naming it, or empty.
QString readPictureOptions(const QCommandLineParser &parser, const QCommandLineOption &background,
                           const QCommandLineOption &qubit0, const QCommandLineOption &standalone,
                           PictureFormat format, PictureOptions &options, bool &colourNamesWanted)
{
    // The checks run in a fixed order, background, qubit0, standalone, whatever the order on the
    // command line, and the first error is the one told. Options not given leave their defaults in
    // options untouched.
    if (parser.isSet(background)) {
        const QString name = parser.value(background);
        if (format == PictureFormat::Tex)
            return QStringLiteral("--background goes with an .svg, .png or .pdf picture.");
        // "none" and "transparent" leave options.background as it was, so the default must itself
        // mean an unpainted background.
        if (!isNoBackground(name)) {
            // Qt's GUI library knows the colours by name; only the window's
            // part has it.
            const bool numbered = name.startsWith(QLatin1Char('#'));
            if (!numbered && !g_colourNames) {
                // The empty string returned here means no error, not a finished reading: --qubit0
                // and --standalone have not been looked at. The options are complete only after
                // the arguments are parsed again with a colour lookup set.
                colourNamesWanted = true;
                return QString();
            }
            // g_colourNames is called only for names, and the return above has already dealt with
            // a null one, so the pointer is valid here.
            const std::optional<quint32> colour
                = numbered ? numberedColour(name) : g_colourNames(name);
            if (!colour) {
                return QStringLiteral("--background '%1': not a colour; give none, a name such "
                                      "as white, or #rrggbb.")
                    .arg(name);
            }
            options.background = *colour;
        }
    }
    if (parser.isSet(qubit0)) {
        const QString where = parser.value(qubit0);
        // Unlike the colour names, these words are compared with their case, so "Top" is an error.
        if (where != QLatin1String("top") && where != QLatin1String("bottom"))
            return QStringLiteral("--qubit0 '%1': top or bottom.").arg(where);
        options.qubit0Top = where == QLatin1String("top");
    }
    if (parser.isSet(standalone)) {
        if (format != PictureFormat::Tex)
            return QStringLiteral("--standalone goes with a .tex picture (--output OUT.tex).");
        options.standalone = true;
    }
    return QString();
}

} // namespace

// The program's name stays in as the first entry, because QCommandLineParser::parse skips the
// first argument as such. Without it the first real argument would be lost.
QStringList ArgumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Works by elimination: syntax, help and version, repeated values, then the rules of export,
// picture and editor in that order. Nothing is printed and no file is opened; errors come back as
// Mode::UsageError with the text. In the modes that return early, help and version, files, output
// and qtOptions stay unfilled.
CommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // "-platform" is one unknown option, not seven unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList {QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList {QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption exportOption(QStringLiteral("export"));
    const QCommandLineOption pictureOption(QStringLiteral("picture"));
    // The short name comes first and the long one last; the message about a repeated option relies
    // on this when it takes constLast() to print "--output" rather than "--o".
    const QCommandLineOption output(QStringList {QStringLiteral("o"), QStringLiteral("output")},
                                    QString(), QStringLiteral("DIR"));
    const QCommandLineOption background(QStringLiteral("background"), QString(),
                                        QStringLiteral("COLOR"));
    const QCommandLineOption qubit0(QStringLiteral("qubit0"), QString(), QStringLiteral("WHERE"));
    const QCommandLineOption standalone(QStringLiteral("standalone"));
    parser.addOptions(
        {help, version, exportOption, pictureOption, output, background, qubit0, standalone});
    // Qt's own options, as QApplication takes them, passed on to it; the
    // help leaves them to Qt's documentation.
    QList<QCommandLineOption> qtOptions;
    // Each must be known to the parser along with its value: otherwise "-style" would be an
    // unknown option and "windows" would be taken for a circuit file.
    for (const char *name : kQtOptionsWithValue) {
        qtOptions << QCommandLineOption(QString::fromLatin1(name), QString(),
                                        QStringLiteral("value"));
    }
    for (const char *name : kQtFlags)
        qtOptions << QCommandLineOption(QString::fromLatin1(name));
    for (QCommandLineOption &option : qtOptions) {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    CommandLine line;
    // Fills the outer line and returns a copy of it, so a check can end the parse in one
    // statement. Fields set earlier, such as files, stay in the result beside the error.
    const auto usageError = [&line](const QString &error) {
        line.mode = CommandLine::Mode::UsageError;
        line.error = error;
        return line;
    };
    // parse() hands errors back, whereas process() would print them and end the program itself. An
    // unknown option or a missing value stops here, even when --help is also given.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Answered before the rules on combinations, so "--export --help" shows the help instead of
    // complaining that no FILE was given. With both --help and --version, help wins.
    if (parser.isSet(help)) {
        line.mode = CommandLine::Mode::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.mode = CommandLine::Mode::Version;
        return line;
    }
    // A value given twice is a slip, not a choice of the last.
    for (const QCommandLineOption *option : {&output, &background, &qubit0}) {
        if (parser.values(*option).size() > 1) {
            return usageError(
                QStringLiteral("--%1 is given more than once.").arg(option->names().constLast()));
        }
    }
    // Rebuilds the arguments for QApplication: "--style=windows" and "-style windows" both become
    // "-style", "windows". They follow the order of the tables, not of the command line, and a
    // repeated option passes on each of its values.
    for (const QCommandLineOption &option : std::as_const(qtOptions)) {
        const QString name = QLatin1Char('-') + option.names().constFirst();
        // An empty value name marks the options from kQtFlags, which go on as a name alone.
        if (option.valueName().isEmpty()) {
            if (parser.isSet(option))
                line.qtOptions << name;
            continue;
        }
        for (const QString &value : parser.values(option))
            line.qtOptions << name << value;
    }
    line.files = parser.positionalArguments();
    // Empty both when --output is missing and when it is given an empty value; the checks below
    // ask isSet() where the difference matters.
    line.output = parser.value(output);
    if (parser.isSet(exportOption) && parser.isSet(pictureOption))
        return usageError(QStringLiteral("--export and --picture go one at a time."));
    // The options are registered for every mode, so the parser accepts them anywhere; this is what
    // refuses "--export a.orv --standalone" rather than ignoring the option.
    if (!parser.isSet(pictureOption)) {
        for (const QCommandLineOption *option : {&background, &qubit0, &standalone}) {
            if (parser.isSet(*option)) {
                return usageError(
                    QStringLiteral("--%1 goes with --picture.").arg(option->names().constFirst()));
            }
        }
    }
    if (parser.isSet(exportOption)) {
        if (line.files.isEmpty())
            return usageError(QStringLiteral("--export needs at least one FILE."));
        // An empty output later means each FILE's own folder, so "--output=" would quietly write
        // there if it were let through.
        if (parser.isSet(output) && line.output.isEmpty())
            return usageError(QStringLiteral("--output needs a folder."));
        line.mode = CommandLine::Mode::Export;
        return line;
    }
    if (parser.isSet(pictureOption)) {
        // Exactly one file from here on: DrawCircuitPicture takes the first entry without checking
        // that there is one.
        if (line.files.size() != 1) {
            return usageError(line.files.isEmpty() ? QStringLiteral("--picture needs a FILE.")
                                                   : QStringLiteral("--picture draws one FILE."));
        }
        if (parser.isSet(output) && !PictureFormatOf(line.output)) {
            return usageError(
                QStringLiteral("--output '%1': a picture's name ends in .svg, .png, .pdf or .tex.")
                    .arg(line.output));
        }
        // Without --output the format falls back to SVG, in line with the default name, which ends
        // in .svg. The format is needed already here because it decides which drawing options are
        // allowed.
        const PictureFormat format = PictureFormatOf(line.output).value_or(PictureFormat::Svg);
        if (const QString error = readPictureOptions(parser, background, qubit0, standalone, format,
                                                     line.picture, line.colourNamesWanted);
            !error.isEmpty())
            return usageError(error);
        // Also reached when line.colourNamesWanted is set, so the caller must look at that flag
        // before it draws.
        line.mode = CommandLine::Mode::Picture;
        return line;
    }
    // Neither --export nor --picture was given if control gets here, so an output has nothing to
    // apply to.
    if (parser.isSet(output))
        return usageError(QStringLiteral("--output goes with --export or --picture."));
    if (line.files.size() > 1)
        return usageError(QStringLiteral("The editor opens one FILE; --export takes several."));
    // The files list holds one entry or none; with none the editor has no circuit to open.
    line.mode = CommandLine::Mode::Editor;
    return line;
}

namespace {

// The bytes of one line for the terminal: control characters escaped but
// the line's end.
QByteArray lineBytes(const QString &line)
{
    // Only a newline at the very end is set aside and put back. One inside the line, from a file
    // name for example, goes through the escaping with the rest.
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
    // "a\nb\n" splits into "a", "b" and "". The first two get their newline back, and the empty
    // last part is dropped, so no extra line appears. A text without a final newline keeps that
    // too.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size())
            bytes += lineBytes(lines.at(i) + QLatin1Char('\n'));
        else if (!lines.at(i).isEmpty())
            bytes += lineBytes(lines.at(i));
    }
    return bytes;
}

// Returns false with the reason in errno, which tellOutputLost reads next; a call placed between
// the two could overwrite it.
bool writeOut(const QByteArray &bytes)
{
    // Opened on /dev/null at start, where it was closed: still a failure.
    if (StandardStreamWasClosed(STDOUT_FILENO)) {
        // No system call failed here, so the error a write to a closed descriptor would give is
        // set by hand for the message.
        errno = EBADF;
        return false;
    }
    // Cleared so that a value left over from earlier work is not told as the reason for this
    // failure.
    errno = 0;
    // stdout is buffered, so fwrite can succeed while the bytes have not left the process. The
    // flush brings a full disk or a closed pipe to light while it can still be reported.
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout)
        == std::size_t(bytes.size())
        && std::fflush(stdout) == 0;
}

// The false is for the callers' "writeOut(...) || tellOutputLost()": the message is printed only
// after a failed write, and the whole expression then yields false.
bool tellOutputLost()
{
    PrintOnStandardError(QStringLiteral("calvex: standard output: ")
                         + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('\n'));
    return false;
}

// Failures are ignored, since standard error is itself the place where they would be told.
void writeError(const QByteArray &bytes)
{
    if (StandardStreamWasClosed(STDERR_FILENO))
        return;
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

// For a single line: a newline before the end is escaped. Texts meant to span several lines go
// through PrintLinesOnStandardOutput. False means the output was lost and standard error has been
// told.
bool PrintOnStandardOutput(const QString &line)
{
    return writeOut(lineBytes(line)) || tellOutputLost();
}

void PrintOnStandardError(const QString &line)
{
    writeError(lineBytes(line));
}

// Splits the text first, so its newlines survive, which suits texts such as HelpText(). It should
// not be given text built from file names, whose newlines would then pass as line ends.
bool PrintLinesOnStandardOutput(const QString &text)
{
    return writeOut(linesBytes(text)) || tellOutputLost();
}

void PrintLinesOnStandardError(const QString &text)
{
    writeError(linesBytes(text));
}

QString UsageText()
{
    return QStringLiteral("Usage: calvex [FILE]\n"
                          "       calvex --export FILE... [--output DIR]\n"
                          "       calvex --picture FILE [--output OUT]\n"
                          "       calvex --help | --version\n");
}

// The arg() call binds to the second literal alone, so UsageText() is not searched for
// placeholders. %1 to %4 are filled in one call from the constants, so the help names the same
// files as the export.
QString HelpText()
{
    return UsageText()
        + QStringLiteral(
              "\n"
              "Edits quantum circuits of up to 8 qubits by 16 steps, kept in circuit\n"
              "files (.orv). With FILE, the editor starts with FILE open, as File > Open...\n"
              "opens it.\n"
              "\n"
              "With --export no window opens and no display is needed: each FILE is\n"
              "opened and Run as in the editor, which writes the simulator's four files\n"
              "  %1  %2  %3  %4\n"
              "into FILE's folder, or into DIR. Files exported into the same folder\n"
              "replace each other's export. For each FILE that Run went through, standard\n"
              "output gets a line \"FILE: \" and the fill counts Run shows in the status\n"
              "bar; each message the editor would show in a box goes to standard error\n"
              "as \"calvex: FILE: message\", and the next FILE follows.\n"
              "\n"
              "With --picture no window opens either: FILE is drawn as Run would export\n"
              "it, into OUT or else FILE's name with .svg. OUT's extension chooses the\n"
              "format: .svg, .png (twice the SVG's size), .pdf (the same drawing as vector\n"
              "PDF) or .tex (a quantikz environment). A Cntr joins the CPh, CN, CCN, Ft1\n"
              "and Ft2 of its step: CN and CCN become targets, CPh a dot with its phase.\n"
              "A phase Run would refuse is drawn as written, in red, and its message goes\n"
              "to standard error as \"calvex: FILE: message\"; the picture is still written.\n"
              "\n"
              "Options:\n"
              "  --export          Export each FILE without opening a window.\n"
              "  --picture         Draw FILE as a picture without opening a window.\n"
              "  -o, --output DIR  Write the export files into DIR (with --export).\n"
              "  -o, --output OUT  Write the picture to OUT (with --picture).\n"
              "  --background COLOR\n"
              "                    Paint the SVG, PNG or PDF picture's background: none\n"
              "                    (transparent, the default), a colour name or #rrggbb.\n"
              "  --qubit0 top|bottom\n"
              "                    Draw qubit 0 as the top or, as the editor does and by\n"
              "                    default, the bottom wire.\n"
              "  --standalone      Make the .tex picture a whole document for pdflatex.\n"
              "  -h, --help        Show this help and exit.\n"
              "  -v, --version     Show the version and exit.\n"
              "\n"
              "Examples:\n"
              "  calvex --picture road.orv -o road.pdf                  # vector PDF\n"
              "  calvex --picture road.orv -o road.png --background white\n"
              "  calvex --picture road.orv --qubit0 top                 # qubit 0 on top\n"
              "  calvex --picture road.orv -o road.tex --standalone     # pdflatex road.tex\n"
              "\n"
              "The editor also takes Qt's own options, such as -style windows.\n"
              "\n"
              "Exit status:\n"
              "  0  no FILE gave a message\n"
              "  1  a FILE gave a message, DIR is missing, or the editor found no display\n"
              "  2  usage error\n")
              .arg(QLatin1String(kDimensionsFile), QLatin1String(kRegistersFile),
                   QLatin1String(kPhasesFile), QLatin1String(kGatesFile));
}

// CALVEX_VERSION must be a string literal, as it is joined to its neighbours when the program is
// compiled.
QString VersionText()
{
    return QStringLiteral("calvex " CALVEX_VERSION "\n");
}

// Exports the files one by one; a failure with one is reported and the next follows. Only an
// output that is missing or is no folder stops everything, before any circuit is opened. Expects a
// line that ParseCommandLine gave Mode::Export.
int ExportCircuitFiles(const CommandLine &line)
{
    HeadlessSession session;
    const OneSweepPerFolder sweeps; // a folder is swept once, whatever its circuits
    QString output;
    bool enterable = true;
    if (!line.output.isEmpty()) {
        // Made absolute once through the session, while the messages below keep line.output, the
        // path as the user typed it.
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
        // Tested after the circuit is opened, so a FILE that cannot be read gets its own message
        // rather than this one. The folder's message therefore comes once for each circuit that
        // did open.
        if (!enterable) {
            session.report(line.output, QStringLiteral("Cannot enter the folder"));
            continue;
        }
        // Chosen anew for each file: without --output, "a/x.orv" exports into a and "b/y.orv" into
        // b; with it, both go into the one folder.
        const QDir folder(output.isEmpty() ? QFileInfo(session.absolutePath(file)).absolutePath()
                                           : output);
        ExportOpenedCircuit(session, file, *circuit, folder.path());
    }
    return session.exitStatus();
}

// Covers the formats whose bytes the circuit part can make without Qt's GUI library. The signature
// fits the write argument of DrawCircuitPicture, and failures leave as exceptions for that
// function to report.
void WriteCorePicture(const CircuitPicture &picture, PictureFormat format, const QString &path,
                      const PictureOptions &options)
{
    switch (format) {
    case PictureFormat::Tex:
        WriteWholeFile(path, PictureTex(picture, options));
        return;
    case PictureFormat::Pdf:
        WriteWholeFile(path, PicturePdf(picture, options));
        return;
    // Png shares the SVG branch, so this function writes SVG text for it; a caller that wants
    // pixels has to give DrawCircuitPicture a writer of its own. Without a default label, a
    // compiler can warn when a new format is not handled.
    case PictureFormat::Svg:
    case PictureFormat::Png:
        break;
    }
    WriteWholeFile(path, PictureSvg(picture, options));
}

// Works out the path and format just as DrawCircuitPicture does, and the two must stay alike, or
// the caller would prepare for a different format from the one drawn. value(0) gives an empty
// string for an empty list, where constFirst() would not be allowed.
bool PictureNeedsFonts(const CommandLine &line)
{
    const QString output
        = line.output.isEmpty() ? DefaultPicturePath(line.files.value(0)) : line.output;
    return PictureFormatOf(output).value_or(PictureFormat::Svg) == PictureFormat::Png;
}

// Has to run before ParseCommandLine for names to be resolved in that parse; a CommandLine made
// earlier does not change.
void SetColourNames(ColourNames names)
{
    g_colourNames = names;
}

// Checks the paths, opens the circuit, reads it into a picture and hands that to write, which does
// the drawing in the wanted format. Needs at least one entry in line.files, which Mode::Picture
// from ParseCommandLine guarantees. Each way out returns the session's exit status.
int DrawCircuitPicture(const CommandLine &line, const PictureWriter &write)
{
    HeadlessSession session;
    const QString &file = line.files.constFirst();
    const QString output = line.output.isEmpty() ? DefaultPicturePath(file) : line.output;
    const PictureFormat format = PictureFormatOf(output).value_or(PictureFormat::Svg);
    // Both as given, from the starting folder.
    const QString outputPath = session.absolutePath(output);
    // A circuit named like a picture (circuit.svg) must not be drawn over.
    if (isSameFile(session.absolutePath(file), outputPath)) {
        session.report(output,
                       QStringLiteral("The picture would replace the circuit file; "
                                      "name another with --output"));
        return session.exitStatus();
    }
    // Nothing is reported here when the circuit does not open; as in ExportCircuitFiles, that is
    // left to the session.
    const std::optional<Circuit> circuit = session.open(file);
    if (!circuit)
        return session.exitStatus();
    try {
        const CircuitPicture picture = ReadCircuitPicture(*circuit, QFileInfo(file).fileName());
        // Problems do not stop the drawing: they are reported first, and the picture is still
        // written.
        for (const QString &problem : picture.problems)
            session.report(file, problem);
        // The inner try takes only InOutError, so that message names the output. Another
        // CalvexError raised by write passes to the outer handlers and is reported against the
        // circuit file.
        try {
            write(picture, format, outputPath, line.picture);
        } catch (const InOutError &error) {
            // The picture's own file failed, not FILE: the line names it.
            session.report(output, ErrorReportText(error.message()));
        }
    } catch (const CalvexError &error) {
        session.report(file, ErrorReportText(error.message()));
    } catch (const std::bad_alloc &) {
        // bad_alloc is no CalvexError and carries no text for the user, so it needs its own
        // handler and wording; the exit status still comes from the session.
        session.report(file, ErrorReportText(QStringLiteral("Out of memory")));
    }
    return session.exitStatus();
}
