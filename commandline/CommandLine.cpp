/*
 * Turns the program's arguments into one CommandLine value, without opening a file or needing an
 * application object. ParseCommandLine declares the options, parses them, settles help, version,
 * repeated values and clashing modes, and fills in what the modes share. It then hands the line by
 * value to one reader, which checks what its mode needs and sets the mode. The first error found
 * wins: helpers return it as text, empty meaning none, and usageError makes it the result. A
 * background colour given by name needs the ColourNames function; without it the line is only
 * marked as wanting one.
 */
#include "commandline/CommandLine.h"

#include "circuit/PictureNaming.h"
#include "text/FileNames.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringView>

namespace {

// The options QApplication reads from its arguments (the X11 ones
// included), so that "calvex -style windows road.orv" works as it did
// before the program read a command line of its own.
constexpr const char *kQtOptionsWithValue[] = {
    "platform",    "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle",       "session",       "style",  "stylesheet",
    "display",     "geometry",           "name",          "title",  "visual",
};
// Kept apart from the options with a value: a flag must not swallow the argument after it, or
// "-sync road.orv" would lose its file.
constexpr const char *kQtFlags[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

// The program's options, and Qt's own.
struct Options
{
    QCommandLineOption help {QStringList {QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version {QStringList {QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption exportOption {QStringLiteral("export")};
    QCommandLineOption pictureOption {QStringLiteral("picture")};
    QCommandLineOption qasmOption {QStringLiteral("qasm")};
    QCommandLineOption strict {QStringLiteral("strict")};
    // The long name stands last because the message for a repeated option takes constLast, and so
    // says --output even when -o was typed.
    QCommandLineOption output {QStringList {QStringLiteral("o"), QStringLiteral("output")},
                               QString(), QStringLiteral("DIR")};
    QCommandLineOption background {QStringLiteral("background"), QString(),
                                   QStringLiteral("COLOR")};
    QCommandLineOption qubit0 {QStringLiteral("qubit0"), QString(), QStringLiteral("WHERE")};
    QCommandLineOption standalone {QStringLiteral("standalone")};
    // Qt's own options, as QApplication takes them, passed on to it; the
    // help leaves them to Qt's documentation.
    QList<QCommandLineOption> qt;

    // The value name given here is also what qtOptionsOf looks at later: an option whose value
    // name is empty is treated as a flag.
    Options()
    {
        for (const char *name : kQtOptionsWithValue)
            qt << QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        for (const char *name : kQtFlags)
            qt << QCommandLineOption(QString::fromLatin1(name));
        for (QCommandLineOption &option : qt)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
    }
};

// Qt names an unknown option without its dashes ("frobnicate"); the user is
// told it as typed ("--frobnicate"), as every other error names it.
QString parseErrorText(const QCommandLineParser &parser, const QStringList &arguments)
{
    // No unknown names means the parse failed for another reason, such as a missing value, and
    // Qt's own text serves.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    QStringList typed;
    for (const QString &name : unknown) {
        // Stands only if no argument below matches the name.
        QString shown = QLatin1Char('-') + name;
        // Skips the program's name, which is no option.
        for (const QString &argument : arguments.mid(1)) {
            // What follows "--" is a file name even when it starts with a dash, so it cannot be
            // the option complained of.
            if (argument == QLatin1String("--"))
                break;
            // Drops a value given with the option: "--frobnicate=3" is compared, and shown, as
            // "--frobnicate".
            const QString option = argument.section(QLatin1Char('='), 0, 0);
            const QStringView bare
                = QStringView(option).mid(option.startsWith(QLatin1String("--")) ? 2 : 1);
            // The dash has to be tested too, since one character is cut off regardless: a file
            // named "xfrobnicate" would otherwise match "frobnicate".
            if (option.startsWith(QLatin1Char('-')) && bare == name) {
                shown = option;
                break;
            }
        }
        typed << QLatin1Char('\'') + shown + QLatin1Char('\'');
    }
    return typed.size() == 1
        ? QStringLiteral("Unknown option %1.").arg(typed.constFirst())
        : QStringLiteral("Unknown options: %1.").arg(typed.join(QStringLiteral(", ")));
}

// The line is a copy, so what was read before the error stays in the result; only mode and error
// are replaced.
CommandLine usageError(CommandLine line, const QString &error)
{
    line.mode = CommandLine::Mode::UsageError;
    line.error = error;
    return line;
}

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
    // Each digit is checked first because toUInt returns 0 for text it cannot read, which would
    // pass for black, and in base 16 also takes a prefix, as in "#0x12ab".
    static const QString hexDigits = QStringLiteral("0123456789abcdefABCDEF");
    // The sign and six digits. The caller has already seen that the first character is "#"; it is
    // not tested again here.
    if (value.size() != 7)
        return std::nullopt;
    for (const QChar digit : QStringView(value).mid(1)) {
        if (!hexDigits.contains(digit))
            return std::nullopt;
    }
    // The top byte is the alpha: "#ff8000" gives 0xFFFF8000.
    return 0xFF000000 | value.mid(1).toUInt(nullptr, 16);
}

// The drawing options of --picture; the error of the first that is wrong,
// naming it, or empty.
QString readPictureOptions(const QCommandLineParser &parser, const Options &options,
                           ColourNames colourNames, PictureFormat format, CommandLine &line)
{
    // The format comes from the output's name, so the same --background can be right for one
    // output and an error for another.
    if (parser.isSet(options.background)) {
        const QString name = parser.value(options.background);
        if (format == PictureFormat::Tex)
            return QStringLiteral("--background goes with an .svg, .png or .pdf picture.");
        // For none or transparent, picture.background is left as it was.
        if (!isNoBackground(name)) {
            // Qt's GUI library knows the colours by name.
            const bool numbered = name.startsWith(QLatin1Char('#'));
            if (!numbered && !colourNames) {
                // Returns no error, yet --qubit0 and --standalone are still unread and unchecked,
                // so the command line has to be parsed again with colourNames before the picture
                // options are complete.
                line.colourNamesWanted = true;
                return QString();
            }
            // A numbered colour never reaches colourNames, so #rrggbb works when that is null; for
            // a name, the test above has made sure it is not.
            const std::optional<quint32> colour
                = numbered ? numberedColour(name) : colourNames(name);
            if (!colour) {
                return QStringLiteral("--background '%1': not a colour; give none, a name such "
                                      "as white, or #rrggbb.")
                    .arg(name);
            }
            line.picture.background = *colour;
        }
    }
    if (parser.isSet(options.qubit0)) {
        const QString where = parser.value(options.qubit0);
        // Compared in exact case, unlike the words of --background: "Top" is refused.
        if (where != QLatin1String("top") && where != QLatin1String("bottom"))
            return QStringLiteral("--qubit0 '%1': top or bottom.").arg(where);
        line.picture.qubit0Top = where == QLatin1String("top");
    }
    if (parser.isSet(options.standalone)) {
        // Without --output the format is SVG, so --standalone alone is refused as well; hence the
        // hint about OUT.tex.
        if (format != PictureFormat::Tex)
            return QStringLiteral("--standalone goes with a .tex picture (--output OUT.tex).");
        line.picture.standalone = true;
    }
    return QString();
}

// The error of a drawing option given to a mode that draws nothing, or empty.
QString pictureOptionOutsidePicture(const QCommandLineParser &parser, const Options &options)
{
    for (const QCommandLineOption *option :
         {&options.background, &options.qubit0, &options.standalone}) {
        if (parser.isSet(*option))
            return QStringLiteral("--%1 goes with --picture.").arg(option->names().constFirst());
    }
    return QString();
}

// One reader a mode, each given the line with what every mode shares (the
// files, the output, Qt's options) already read.

CommandLine readExport(const QCommandLineParser &parser, const Options &options, CommandLine line)
{
    if (const QString error = pictureOptionOutsidePicture(parser, options); !error.isEmpty())
        return usageError(line, error);
    if (line.files.isEmpty())
        return usageError(line, QStringLiteral("--export needs at least one FILE."));
    // An empty output alone also means that --output was not given, which is allowed; isSet tells
    // that from an empty name.
    if (parser.isSet(options.output) && line.output.isEmpty())
        return usageError(line, QStringLiteral("--output needs a folder."));
    line.mode = CommandLine::Mode::Export;
    return line;
}

CommandLine readPicture(const QCommandLineParser &parser, const Options &options,
                        ColourNames colourNames, CommandLine line)
{
    if (line.files.size() != 1) {
        return usageError(line,
                          line.files.isEmpty() ? QStringLiteral("--picture needs a FILE.")
                                               : QStringLiteral("--picture draws one FILE."));
    }
    // Only a given name is judged; without --output the format falls back to SVG below.
    if (parser.isSet(options.output) && !PictureFormatOf(line.output)) {
        return usageError(
            line,
            QStringLiteral("--output '%1': a picture's name ends in .svg, .png, .pdf or .tex.")
                .arg(line.output));
    }
    const PictureFormat format = PictureFormatOf(line.output).value_or(PictureFormat::Svg);
    // Fills line.picture in place while it checks, so it has to come before the line is returned.
    if (const QString error = readPictureOptions(parser, options, colourNames, format, line);
        !error.isEmpty())
        return usageError(line, error);
    line.mode = CommandLine::Mode::Picture;
    return line;
}

CommandLine readQasm(const QCommandLineParser &parser, const Options &options, CommandLine line)
{
    if (const QString error = pictureOptionOutsidePicture(parser, options); !error.isEmpty())
        return usageError(line, error);
    if (line.files.isEmpty())
        return usageError(line, QStringLiteral("--qasm needs at least one FILE."));
    if (parser.isSet(options.output) && line.output.isEmpty())
        return usageError(line,
                          QStringLiteral("--output needs a file or, for several FILEs, a folder."));
    line.strictQasm = parser.isSet(options.strict);
    line.mode = CommandLine::Mode::Qasm;
    return line;
}

CommandLine readEditor(const QCommandLineParser &parser, const Options &options, CommandLine line)
{
    if (const QString error = pictureOptionOutsidePicture(parser, options); !error.isEmpty())
        return usageError(line, error);
    if (parser.isSet(options.output))
        return usageError(line,
                          QStringLiteral("--output goes with --export, --picture or --qasm."));
    // No file at all is fine here, unlike in the other modes.
    if (line.files.size() > 1)
        return usageError(line,
                          QStringLiteral("The editor opens one FILE; --export takes several."));
    line.mode = CommandLine::Mode::Editor;
    return line;
}

// Qt's options as given, for the editor's application.
QStringList qtOptionsOf(const QCommandLineParser &parser, const Options &options)
{
    // Rebuilt in the order of the tables, not as typed, and in one spelling: "--style=windows"
    // comes out as "-style" and "windows".
    QStringList given;
    for (const QCommandLineOption &option : options.qt) {
        const QString name = QLatin1Char('-') + option.names().constFirst();
        if (option.valueName().isEmpty()) {
            if (parser.isSet(option))
                given << name;
            continue;
        }
        // An option not given has no values and adds nothing; one given twice is passed on twice,
        // leaving the choice to QApplication.
        for (const QString &value : parser.values(option))
            given << name << value;
    }
    return given;
}

} // namespace

QStringList ArgumentsOf(int argc, char *argv[])
{
    // Read as file names are: a FILE's bytes reach the file layer whole.
    QStringList arguments;
    // The program's name is kept at index 0, because the parser and parseErrorText both skip the
    // first entry.
    for (int i = 0; i < argc; ++i)
        arguments << FileNameFromBytes(QByteArray(argv[i]));
    return arguments;
}

CommandLine ParseCommandLine(const QStringList &arguments, ColourNames colourNames)
{
    const Options options;
    QCommandLineParser parser;
    // "-platform" is one unknown option, not seven unknown letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Single-dash words being whole names, "-o DIR" is read as --output but "-oDIR" is an unknown
    // option.
    parser.addOptions({options.help, options.version, options.exportOption, options.pictureOption,
                       options.qasmOption, options.output, options.background, options.qubit0,
                       options.standalone, options.strict});
    parser.addOptions(options.qt);

    CommandLine line;
    // parse only reports failure, where process would print and exit by itself. A bad option is an
    // error even beside --help.
    if (!parser.parse(arguments))
        return usageError(line, parseErrorText(parser, arguments));
    // Settled before any check of modes or files, so "--export --help" shows the help instead of
    // asking for a FILE.
    if (parser.isSet(options.help)) {
        line.mode = CommandLine::Mode::Help;
        return line;
    }
    if (parser.isSet(options.version)) {
        line.mode = CommandLine::Mode::Version;
        return line;
    }
    // A value given twice is a slip, not a choice of the last.
    for (const QCommandLineOption *option :
         {&options.output, &options.background, &options.qubit0}) {
        if (parser.values(*option).size() > 1) {
            return usageError(
                line,
                QStringLiteral("--%1 is given more than once.").arg(option->names().constLast()));
        }
    }
    line.qtOptions = qtOptionsOf(parser, options);
    // The mode options take no value, so the files may stand before or after them: "a.orv
    // --export" equals "--export a.orv".
    line.files = parser.positionalArguments();
    line.output = parser.value(options.output);
    const bool exporting = parser.isSet(options.exportOption);
    const bool drawing = parser.isSet(options.pictureOption);
    const bool translating = parser.isSet(options.qasmOption);
    if (exporting && drawing)
        return usageError(line, QStringLiteral("--export and --picture go one at a time."));
    // With --export and --picture together already refused, just one of them can be set here, and
    // the message names the right one.
    if (translating && (exporting || drawing)) {
        return usageError(
            line,
            QStringLiteral("--qasm and --%1 go one at a time.")
                .arg(exporting ? QStringLiteral("export") : QStringLiteral("picture")));
    }
    if (parser.isSet(options.strict) && !translating)
        return usageError(line, QStringLiteral("--strict goes with --qasm."));
    // At most one of the three is set by now, so the order of these tests does not matter; with
    // none, it is the editor.
    if (translating)
        return readQasm(parser, options, line);
    if (exporting)
        return readExport(parser, options, line);
    if (drawing)
        return readPicture(parser, options, colourNames, line);
    return readEditor(parser, options, line);
}
