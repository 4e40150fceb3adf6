/*
 * Starts the built program as a child process with no display and compares its exit status,
 * standard output, standard error and written files with literal expectations and, for exports and
 * translations, with what the window or the core code makes of the same fixture in this process.
 * Rows come from a _data function; the test of the same name lays out fixtures in a fresh folder,
 * runs the program and compares. Export folders are first filled with a known text, so a file that
 * was left alone can be told from one that was written. Status 0 stands for success, 1 for a run
 * that failed and 2 for a command line that was refused. editorOpensTheFile is the exception: it
 * parses arguments and starts the editor here, without a child process.
 */
#include "circuit/CircuitLines.h"
#include "circuit/Qasm.h"
#include "commandline/CommandLine.h"
#include "files/Export.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/ByteNamedFiles.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "text/Errors.h"
#include "text/Version.h"
#include "ui/MainWindow.h"
#include "ui/Startup.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

#include <sys/stat.h>

// The command line, run as a user runs it: the program itself, started
// without any display, against what the window does with the same files.

namespace {

const QString kProgram = QStringLiteral(CALVEX_PROGRAM);
// Circuit files, one text a line, from the export's fuzz seeds.
const QString kFixtures = QStringLiteral(CALVEX_EXPORT_FIXTURES);
// The order matters to readers of a failure: exportOf lists the files in it, and the rows of
// exportFileFails show that Run writes them in it, dimensions first and gates last.
const std::array<const char *, 4> kFiles
    = {kDimensionsFile, kRegistersFile, kPhasesFile, kGatesFile};
// What every export file holds before a case, so an untouched file shows.
const QByteArray kEarlier("earlier");
// Kept as a literal copy, so a change to the program's usage text has to be made here as well.
// Usage errors are expected to end with exactly this text, and the help to start with it and a
// blank line.
const QByteArray kUsage("Usage: calvex [FILE]\n"
                        "       calvex --export FILE... [--output DIR]\n"
                        "       calvex --picture FILE [--output OUT] [--background COLOR]\n"
                        "              [--qubit0 top|bottom] [--standalone]\n"
                        "       calvex --qasm FILE... [--output OUT|DIR] [--strict]\n"
                        "       calvex --help | --version\n");
// A literal expectation a row leaves to the window alone.
const QByteArray kAsTheWindow("<as the window>");

// The program, started from folder with no display and no platform named.
Outcome runProgram(const QStringList &arguments, const QString &folder,
                   const QStringList &extra = {})
{
    // The entries of extra are environment settings written NAME=value, as noDisplay passes them.
    return RunWithoutDisplay(kProgram, arguments, folder, extra);
}

// Has to run before the program does: it overwrites the four export files, so calling it
// afterwards would wipe out the result under test. A failing QVERIFY in here leaves just this
// helper; the failure is recorded, but the calling test goes on.
void prepareFolder(const QString &folder)
{
    QVERIFY(QDir().mkpath(folder));
    for (const char *name : kFiles)
        WriteFileBytes(QDir(folder).filePath(QLatin1String(name)), kEarlier);
}

// The fixture copied to path; an empty fixture name leaves path missing.
void placeFixture(const QString &fixture, const QString &path)
{
    // The parent folder is made even when the fixture name is empty, so a row about a missing file
    // tests that and not a missing folder. mkpath also succeeds on a folder that is already there.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (!fixture.isEmpty())
        WriteFileBytes(path, ReadFileBytes(QDir(kFixtures).filePath(fixture)));
}

// The four export files of a folder, one line each, named.
QString exportOf(const QString &folder)
{
    // Latin-1 turns a byte into one character whatever its value, so bytes that are not valid
    // UTF-8 still count in the comparison. An untouched folder gives four lines that end in ":
    // earlier", which is what a row with no fixture is compared with.
    QStringList files;
    for (const char *name : kFiles) {
        files << QLatin1String(name) + QStringLiteral(": ")
                + QString::fromLatin1(ReadFileBytes(QDir(folder).filePath(QLatin1String(name))));
    }
    return files.join(QLatin1Char('\n'));
}

// What the window does with a file: Open confirmed in its dialog, then Run
// as the menu offers it; and the lines the command line must print for it,
// FILE given as name.
struct WindowRun
{
    QByteArray out;
    QByteArray err;
    bool refused = false; // Run refused a phase
};

// Plays the user: answers the Open dialog with path, triggers Run, then turns the boxes and the
// status bar into the lines the program should print. name appears in those lines alone, so the
// window can be given an absolute path while the expectation carries the short name used on the
// command line.
WindowRun runInWindow(const QString &path, const QString &name)
{
    // Declared before the dialogs and the window, so it is destroyed after them. Opening a file
    // moves the process's working directory, as editorOpensTheFile checks, and the caller's own
    // folder must not be affected by that.
    const ScopedWorkingDirectory elsewhere;
    ScriptedDialogs dialogs;
    MainWindow window;
    window.show();
    // Both answers have to be in place before OpenClick, which asks for them while it runs.
    dialogs.confirmAnswer = true;
    dialogs.nextFilePath = path;
    window.OpenClick();
    auto *run = window.findChild<QAction *>(QStringLiteral("Run"));
    run->trigger(); // does nothing unless the Open reached Editing mode

    WindowRun result;
    const QByteArray prefix = "calvex: " + name.toUtf8() + ": ";
    // Boxes are taken in the order they were shown, so the error lines keep that order too. An
    // error box's text goes through ErrorReportText first: the box reads "File not found" where
    // the line ends "File not found." with a full stop. The notice "Load  done", spelt with two
    // spaces, reports success and has no counterpart on the command line.
    for (const ScriptedDialogs::Shown &box : std::as_const(dialogs.shown)) {
        if (box.kind == QLatin1String("error"))
            result.err += prefix + ErrorReportText(box.text).toUtf8() + '\n';
        else if (box.kind == QLatin1String("information")
                 && box.text != QLatin1String("Load  done"))
            result.err += prefix + box.text.toUtf8() + '\n';
        // Kept once set, since other boxes may follow the refusal: Run goes on to the gates after
        // it.
        result.refused = result.refused || box.text == QLatin1String(kPhaseRangeMessage);
    }
    // An output line is expected just when the first panel says that the export finished; the
    // second panel then holds the fill report, giving for instance "c.orv: 1 EDB and 2 CBB set to
    // default". If Run stopped early, out stays empty.
    auto *status = window.findChild<StatusPanels *>(QStringLiteral("StatusBar1"));
    if (status->panelText(0) == QLatin1String("Export to text files done"))
        result.out = name.toUtf8() + ": " + status->panelText(1).toUtf8() + '\n';
    return result;
}

// The export the window writes for a fixture, in a folder of its own.
QString windowExportOf(const QString &fixture)
{
    // The folder is deleted on return, after exportOf has read the files into the string. What the
    // window said is dropped here, since callers want the files alone; a circuit with a refused
    // phase still yields its partly written export.
    QTemporaryDir dir;
    prepareFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("c.orv"));
    placeFixture(fixture, path);
    runInWindow(path, QStringLiteral("c.orv"));
    return exportOf(dir.path());
}

// Puts a newline after the last text too, as the program ends its lines. An empty list gives empty
// bytes, so a row that expects silence just passes an empty list.
QByteArray lines(const QStringList &texts)
{
    QByteArray bytes;
    for (const QString &text : texts)
        bytes += text.toUtf8() + '\n';
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order declared, pairs a test with the _data slot of the
// same name, and calls init and cleanup around each row. No row can therefore lean on files that
// an earlier one left behind.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void exportsAsTheWindow_data();
    void exportsAsTheWindow();
    void severalFiles_data();
    void severalFiles();
    void usage_data();
    void usage();
    void modesWithoutAWindowSayAlike_data();
    void modesWithoutAWindowSayAlike();
    void noDisplay_data();
    void noDisplay();
    void fullStandardOutput_data();
    void fullStandardOutput();
    void exportFileFails_data();
    void exportFileFails();
    void pictureFileFails_data();
    void pictureFileFails();
    void editorOpensTheFile_data();
    void editorOpensTheFile();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void qasm_data();
    void qasm();

private:
    // The row's own folder, which is also the process's working directory while the row runs: the
    // editor row without a FILE expects to stay in it.
    std::unique_ptr<ScopedWorkingDirectory> m_dir;
    // Must outlive the window of a row, because the editor is pointed at it through the
    // environment for as long as it runs.
    std::unique_ptr<QTemporaryDir> m_state;
};

void TestCommandLine::init()
{
    m_dir = std::make_unique<ScopedWorkingDirectory>();
    // The editor keeps what a refused file left in its window as a recovery
    // copy: in a state folder of each case's own, offered to nothing else.
    m_state = std::make_unique<QTemporaryDir>();
    // The environment takes bytes, so the path goes through encodeName. It has to be set before a
    // MainWindow is made in this process.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
}

void TestCommandLine::cleanup()
{
    m_dir.reset();
    m_state.reset();
    // Widgets given to deleteLater would otherwise wait for an event loop that a test function
    // does not run. Delivering those deletions here makes the next check mean something: a window
    // still listed has really been left over and would leak into the next row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// A row names one fixture and what --export must print for it. The literals are needed beside the
// comparison with the window, because a mistake shared by both would go unnoticed if they were
// compared just with each other.
void TestCommandLine::exportsAsTheWindow_data()
{
    QTest::addColumn<QString>("fixture"); // empty: no such file
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("status");

    QTest::newRow("2 x 3 with fills")
        << "two-by-three" << QByteArray("c.orv: 1 EDB and 2 CBB set to default\n") << QByteArray()
        << 0;
    QTest::newRow("1 x 1") << "one-by-one" << QByteArray("c.orv: 1 EDB and 1 CBB set to default\n")
                           << QByteArray() << 0;
    // The largest circuit accepted: 8 qubits and 16 steps are the limits that the two refused rows
    // below name, with 9 and 17 as the first values beyond them.
    QTest::newRow("8 x 16, nothing to fill")
        << "full-grid" << QByteArray("c.orv: No auto fill\n") << QByteArray() << 0;
    QTest::newRow("counts in hexadecimal")
        << "hex-dimensions" << QByteArray("c.orv: 12 EDB and 12 CBB set to default\n")
        << QByteArray() << 0;
    // Zero is inside the accepted range of 0 to 8, so a circuit without qubits still exports and
    // succeeds.
    QTest::newRow("no qubits") << "zero-qubits" << QByteArray("c.orv: No auto fill\n")
                               << QByteArray() << 0;
    // Refused, then the gates still run: both lines, and a failure. The
    // window's status panel shows the gate count alone; the line says what
    // was written, where the phases stopped and what was filled.
    QTest::newRow("a refused phase")
        << "phase-out-of-range"
        << QByteArray("c.orv: the four files written, QuantPhase.txt stopping before the refused "
                      "phase at qubit 0, step 1; 1 EDB and 2 CBB set to default\n")
        << QByteArray("calvex: c.orv: Must Be Number Between -360 and 360!\n") << 1;
    // The quotes in the message show why the text is refused: a blank after the 1 makes it no
    // integer. Nothing is printed on standard output, since the export did not finish.
    QTest::newRow("a phase that is not an integer")
        << "phase-not-integer" << QByteArray()
        << QByteArray("calvex: c.orv: '1 ' is not a valid integer value.\n") << 1;
    // The error text is compared with the window's alone; the marker in the err column switches
    // the literal check off.
    QTest::newRow("a phase longer than a control")
        << "phase-longer-than-a-control" << QByteArray() << kAsTheWindow << 1;
    QTest::newRow("a bad first line") << "qubits-not-integer" << QByteArray()
                                      << QByteArray("calvex: c.orv: 'x' is not a valid integer "
                                                    "value.\n")
                                      << 1;
    QTest::newRow("too many qubits")
        << "qubits-out-of-range" << QByteArray()
        << QByteArray("calvex: c.orv: '9' is not a valid number of qubits: it must be 0 to 8.\n")
        << 1;
    QTest::newRow("too many steps")
        << "steps-out-of-range" << QByteArray()
        << QByteArray("calvex: c.orv: '17' is not a valid number of steps: it must be 0 to 16.\n")
        << 1;
    // With no first line to read, the qubit count is the empty text, so the complaint is about an
    // integer and not about the file.
    QTest::newRow("an empty file")
        << "empty" << QByteArray()
        << QByteArray("calvex: c.orv: '' is not a valid integer value.\n") << 1;
    QTest::newRow("a missing file")
        << QString() << QByteArray() << QByteArray("calvex: c.orv: File not found.\n") << 1;
}

void TestCommandLine::exportsAsTheWindow()
{
    QFETCH(QString, fixture);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, status);

    const QString name = QStringLiteral("c.orv");
    // Window and program get separate folders holding the same circuit. Sharing one would let the
    // second run overwrite the first one's export, and the comparison would then prove nothing.
    const QString inWindow = m_dir->filePath(QStringLiteral("window"));
    const QString fromCommandLine = m_dir->filePath(QStringLiteral("command-line"));
    for (const QString &folder : {inWindow, fromCommandLine}) {
        prepareFolder(folder);
        placeFixture(fixture, QDir(folder).filePath(name));
    }
    // The window opens the circuit by its full path, while the program gets the bare name and
    // finds it through its working directory. The name passed alongside makes both report it as
    // c.orv.
    const WindowRun window = runInWindow(QDir(inWindow).filePath(name), name);
    const Outcome program = runProgram({QStringLiteral("--export"), name}, fromCommandLine);

    QCOMPARE(program.status, status);
    // After a refused phase the two texts differ on purpose. The window's panel has lost its first
    // count and leaves two blanks after the colon, so it is held to its own literal and the
    // program's fuller line to the row's out column below. The 2 in the literal fits the single
    // fixture that gets here; another refused circuit with a different count would need its own
    // value.
    if (window.refused)
        QCOMPARE(window.out, QByteArray("c.orv:  and 2 CBB set to default\n"));
    else
        QCOMPARE(program.out, window.out);
    QCOMPARE(program.err, window.err);
    // Compares the contents of the four files, which also covers failing rows: files the window
    // left at "earlier" must be left so by the program.
    QCOMPARE(exportOf(fromCommandLine), exportOf(inWindow));
    QCOMPARE(program.out, out);
    if (err != kAsTheWindow)
        QCOMPARE(program.err, err);
}

// Rows describe files as text split at the equals sign. In placed, "a/gone.orv=" asks for a folder
// a without the circuit; in exports, "a=" says that the export files in a must still hold the text
// put there before the run.
void TestCommandLine::severalFiles_data()
{
    QTest::addColumn<QStringList>("placed"); // "path=fixture"; no fixture: missing
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<QStringList>("err");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("exports"); // "folder=fixture"; no fixture: untouched

    // Two circuits that succeed and two that fail in different ways: b/y.orv stops at its first
    // line and writes nothing, c/z.orv has a phase refused and still writes its files. That is why
    // c/z.orv appears in both the output and the error list, and b/y.orv in the errors alone.
    const QStringList fourFolders {
        QStringLiteral("a/x.orv=two-by-three"), QStringLiteral("b/y.orv=qubits-not-integer"),
        QStringLiteral("c/z.orv=phase-out-of-range"), QStringLiteral("d/w.orv=full-grid")};
    const QStringList fourFiles {QStringLiteral("a/x.orv"), QStringLiteral("b/y.orv"),
                                 QStringLiteral("c/z.orv"), QStringLiteral("d/w.orv")};
    const QStringList fourOut {
        QStringLiteral("a/x.orv: 1 EDB and 2 CBB set to default"),
        QStringLiteral("c/z.orv: the four files written, QuantPhase.txt stopping before the "
                       "refused phase at qubit 0, step 1; 1 EDB and 2 CBB set to default"),
        QStringLiteral("d/w.orv: No auto fill")};
    const QStringList fourErr {
        QStringLiteral("calvex: b/y.orv: 'x' is not a valid integer value."),
        QStringLiteral("calvex: c/z.orv: Must Be Number Between -360 and 360!")};

    // One failure is enough for status 1, yet d/w.orv, which comes after both failing files, must
    // be exported all the same.
    QTest::newRow("each into its own folder, going on after failures")
        << fourFolders << QStringList {QStringLiteral("--export")} + fourFiles << fourOut << fourErr
        << 1
        << QStringList {QStringLiteral("a=two-by-three"), QStringLiteral("b="),
                        QStringLiteral("c=phase-out-of-range"), QStringLiteral("d=full-grid")};
    // The files are given as d, then a, and the output must follow: fourOut holds d's line at
    // index 2 and a's at index 0, so the program keeps the order of its arguments.
    QTest::newRow("all good") << fourFolders
                              << QStringList {QStringLiteral("--export"), QStringLiteral("d/w.orv"),
                                              QStringLiteral("a/x.orv")}
                              << QStringList {fourOut.at(2), fourOut.at(0)} << QStringList() << 0
                              << QStringList {QStringLiteral("a=two-by-three"),
                                              QStringLiteral("d=full-grid")};
    // One folder holds one export: the last file run wins, and the
    // circuits' own folders are left alone.
    QTest::newRow("--output") << fourFolders
                              << QStringList {QStringLiteral("--export")} + fourFiles
            + QStringList {QStringLiteral("--output"), QStringLiteral("out")}
                              << fourOut << fourErr << 1
                              << QStringList {QStringLiteral("out=full-grid"), QStringLiteral("a="),
                                              QStringLiteral("c="), QStringLiteral("d=")};
    QTest::newRow("-o before the files, a folder with a space")
        << QStringList {QStringLiteral("a/x.orv=one-by-one")}
        << QStringList {QStringLiteral("-o"), QStringLiteral("my out"), QStringLiteral("--export"),
                        QStringLiteral("a/x.orv")}
        << QStringList {QStringLiteral("a/x.orv: 1 EDB and 1 CBB set to default")} << QStringList()
        << 0 << QStringList {QStringLiteral("my out=one-by-one"), QStringLiteral("a=")};
    // The missing file must not clear what a/x.orv has already put into out. With the order of
    // failure and success swapped from the usual, this shows that a FILE is read before the output
    // files are touched.
    QTest::newRow("a failing last file leaves the output of the one before")
        << QStringList {QStringLiteral("a/x.orv=two-by-three"), QStringLiteral("a/gone.orv=")}
        << QStringList {QStringLiteral("--export"), QStringLiteral("a/x.orv"),
                        QStringLiteral("a/gone.orv"), QStringLiteral("-o"), QStringLiteral("out")}
        << QStringList {QStringLiteral("a/x.orv: 1 EDB and 2 CBB set to default")}
        << QStringList {QStringLiteral("calvex: a/gone.orv: File not found.")} << 1
        << QStringList {QStringLiteral("out=two-by-three"), QStringLiteral("a=")};
    // The folder is judged once, before a circuit is run: there is one line about nowhere, none
    // about a/x.orv, and nothing falls back to the circuit's own folder.
    QTest::newRow("an output folder that is not there")
        << QStringList {QStringLiteral("a/x.orv=two-by-three")}
        << QStringList {QStringLiteral("--export"), QStringLiteral("a/x.orv"),
                        QStringLiteral("--output"), QStringLiteral("nowhere")}
        << QStringList() << QStringList {QStringLiteral("calvex: nowhere: No such folder.")} << 1
        << QStringList {QStringLiteral("a=")};
    // As the window's Open of an empty name, not the folder started in.
    QTest::newRow("an empty FILE names no file")
        << QStringList {QStringLiteral("a/x.orv=one-by-one")}
        << QStringList {QStringLiteral("--export"), QString(), QStringLiteral("a/x.orv")}
        << QStringList {QStringLiteral("a/x.orv: 1 EDB and 1 CBB set to default")}
        << QStringList {QStringLiteral("calvex: : File not found.")} << 1
        << QStringList {QStringLiteral("a=one-by-one")};
    // The output names something that exists but is a regular file, which gets a message of its
    // own, different from the one for a missing folder.
    QTest::newRow("an output folder that is a file")
        << QStringList {QStringLiteral("a/x.orv=two-by-three")}
        << QStringList {QStringLiteral("--export"), QStringLiteral("a/x.orv"),
                        QStringLiteral("--output"), QStringLiteral("a/x.orv")}
        << QStringList() << QStringList {QStringLiteral("calvex: a/x.orv: Not a folder.")} << 1
        << QStringList {QStringLiteral("a=")};
    // These options come in three shapes: a value as the next argument, a value after an equals
    // sign, and no value. If xcb or -reverse were taken for a FILE, an error line about it would
    // appear and the status would be 1.
    QTest::newRow("Qt's own options are no files, and need no display")
        << QStringList {QStringLiteral("a/x.orv=one-by-one")}
        << QStringList {QStringLiteral("-platform"), QStringLiteral("xcb"),
                        QStringLiteral("--export"),  QStringLiteral("-style=windows"),
                        QStringLiteral("a/x.orv"),   QStringLiteral("-reverse")}
        << QStringList {QStringLiteral("a/x.orv: 1 EDB and 1 CBB set to default")} << QStringList()
        << 0 << QStringList {QStringLiteral("a=one-by-one")};
    // Paths are printed exactly as typed, with "./" and "b/.." left in, so a reader can match a
    // line to an argument even when two files share a name.
    QTest::newRow("the same name in two folders, named as given")
        << QStringList {QStringLiteral("a/x.orv=one-by-one"),
                        QStringLiteral("a/b/x.orv=two-by-three")}
        << QStringList {QStringLiteral("--export"), QStringLiteral("./a/x.orv"),
                        QStringLiteral("a/b/../b/x.orv")}
        << QStringList {QStringLiteral("./a/x.orv: 1 EDB and 1 CBB set to default"),
                        QStringLiteral("a/b/../b/x.orv: 1 EDB and 2 CBB set to default")}
        << QStringList() << 0
        << QStringList {QStringLiteral("a=one-by-one"), QStringLiteral("a/b=two-by-three")};
}

void TestCommandLine::severalFiles()
{
    QFETCH(QStringList, placed);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, out);
    QFETCH(QStringList, err);
    QFETCH(int, status);
    QFETCH(QStringList, exports);

    // section with 0, 0 takes the text before the first equals sign, and section with 1 takes what
    // follows it. "b/y.orv=qubits-not-integer" thus gives the path b/y.orv and its fixture, while
    // "a/gone.orv=" gives an empty fixture and no file.
    for (const QString &place : std::as_const(placed)) {
        const QString path = m_dir->filePath(place.section(QLatin1Char('='), 0, 0));
        prepareFolder(QFileInfo(path).absolutePath());
        placeFixture(place.section(QLatin1Char('='), 1), path);
    }
    // Makes the output folders that hold no circuit, such as out, since --output expects its
    // folder to exist. Folders made in the loop above are skipped, being filled already. A folder
    // that a row wants missing, such as nowhere, must therefore not be listed in exports.
    for (const QString &expected : std::as_const(exports)) {
        const QString folder = m_dir->filePath(expected.section(QLatin1Char('='), 0, 0));
        if (!QFileInfo::exists(folder))
            prepareFolder(folder);
    }

    const Outcome program = runProgram(arguments, m_dir->path());
    QCOMPARE(program.status, status);
    QCOMPARE(program.out, lines(out));
    QCOMPARE(program.err, lines(err));
    for (const QString &expected : std::as_const(exports)) {
        const QString folder = m_dir->filePath(expected.section(QLatin1Char('='), 0, 0));
        const QString fixture = expected.section(QLatin1Char('='), 1);
        // An untouched folder is built afresh and read back through exportOf, so both sides of the
        // comparison have the same layout.
        QTemporaryDir untouched;
        prepareFolder(untouched.path());
        const QString want
            = fixture.isEmpty() ? exportOf(untouched.path()) : windowExportOf(fixture);
        QCOMPARE(exportOf(folder), want);
    }
}

void TestCommandLine::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out"); // for help, what it must begin with
    QTest::addColumn<QByteArray>("err");

    // The extra newline is the blank line between the usage and the rest of the help. It is also
    // the mark by which usage() knows a help row: an expectation ending in two newlines is a
    // beginning to match, another one is the whole output.
    const QByteArray help = kUsage + '\n';
    QTest::newRow("--help") << QStringList {QStringLiteral("--help")} << 0 << help << QByteArray();
    // Asking for help wins over the missing FILE: on its own, --export without one is a usage
    // error with status 2.
    QTest::newRow("-h, with other options")
        << QStringList {QStringLiteral("--export"), QStringLiteral("-h")} << 0 << help
        << QByteArray();
    QTest::newRow("--version") << QStringList {QStringLiteral("--version")} << 0
                               << QByteArray("calvex " CALVEX_VERSION "\n") << QByteArray();
    QTest::newRow("-v") << QStringList {QStringLiteral("-v")} << 0
                        << QByteArray("calvex " CALVEX_VERSION "\n") << QByteArray();
    QTest::newRow("an unknown option")
        << QStringList {QStringLiteral("--bogus"), QStringLiteral("c.orv")} << 2 << QByteArray()
        << "calvex: Unknown option '--bogus'.\n" + kUsage;
    // The value is cut off in the message: -bogus=3 is reported as -bogus, even though it comes
    // after a FILE.
    QTest::newRow("an unknown option of one dash, with a value")
        << QStringList {QStringLiteral("c.orv"), QStringLiteral("-bogus=3")} << 2 << QByteArray()
        << "calvex: Unknown option '-bogus'.\n" + kUsage;
    // The unknown options are gathered into one message, with their dashes as typed. The bare "--"
    // ends the options, so --z after it counts as a FILE and is not listed.
    QTest::newRow("two unknown options, as typed")
        << QStringList {QStringLiteral("---x"), QStringLiteral("-y"), QStringLiteral("--"),
                        QStringLiteral("--z")}
        << 2 << QByteArray() << "calvex: Unknown options: '---x', '-y'.\n" + kUsage;
    QTest::newRow("an option of Qt's own without its value")
        << QStringList {QStringLiteral("c.orv"), QStringLiteral("-style")} << 2 << QByteArray()
        << "calvex: Missing value after '-style'.\n" + kUsage;
    QTest::newRow("--export without a FILE")
        << QStringList {QStringLiteral("--export")} << 2 << QByteArray()
        << "calvex: --export needs at least one FILE.\n" + kUsage;
    QTest::newRow("--output without a folder")
        << QStringList {QStringLiteral("--export"), QStringLiteral("c.orv"),
                        QStringLiteral("--output")}
        << 2 << QByteArray() << "calvex: Missing value after '--output'.\n" + kUsage;
    // An equals sign with nothing after it does give a value, an empty one, so the complaint
    // differs from the one for an --output that is the last argument.
    QTest::newRow("--output with an empty folder") << QStringList {
        QStringLiteral("--export"),
        QStringLiteral("c.orv"),
        QStringLiteral("--output="),
    } << 2 << QByteArray() << "calvex: --output needs a folder.\n" + kUsage;
    QTest::newRow("--output without --export")
        << QStringList {QStringLiteral("c.orv"), QStringLiteral("-o"), QStringLiteral("out")} << 2
        << QByteArray() << "calvex: --output goes with --export, --picture or --qasm.\n" + kUsage;
    QTest::newRow("two files for the editor")
        << QStringList {QStringLiteral("a.orv"), QStringLiteral("b.orv")} << 2 << QByteArray()
        << "calvex: The editor opens one FILE; --export takes several.\n" + kUsage;
}

void TestCommandLine::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    const Outcome program = runProgram(arguments, m_dir->path());
    QCOMPARE(program.status, status);
    QCOMPARE(program.err, err);
    // Rows other than help are finished here, compared in full. Help is checked piece by piece
    // below, so its descriptions can be reworded without a change to this test.
    if (!out.endsWith("\n\n")) {
        QCOMPARE(program.out, out);
        return;
    }
    // The help: the usage, then the files, the options and the statuses.
    QVERIFY2(program.out.startsWith(out), program.out.constData());
    for (const char *name : kFiles)
        QVERIFY2(program.out.contains(name), name);
    for (const char *text :
         {"\nOptions:\n", "  --export  ", "  --qasm  ", "  --strict  ", "  -o, --output DIR  ",
          "  -h, --help  ", "  -v, --version  ", "\nExit status:\n", "  0  ", "  1  ", "  2  "})
        QVERIFY2(program.out.contains(text), text);
    // The usage, shown after every usage error too, names every option the
    // help lists.
    const QString help = QString::fromUtf8(program.out);
    // Cuts out the list of options: what follows the "Options:" heading, up to the first blank
    // line. Without that end, indented lines of the later sections would be searched too.
    const QString options
        = help.section(QStringLiteral("\nOptions:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    // Matches two blanks, perhaps a short form, then the long option, and captures the long one: "
    // -o, --output DIR" gives --output. The multiline option lets ^ match at the start of a line
    // and not just of the text. A continuation line indented further has a blank where the dash is
    // needed and is passed over.
    const QRegularExpression listed(QStringLiteral("^  (?:-\\w, )?(--[\\w-]+)"),
                                    QRegularExpression::MultilineOption);
    int named = 0;
    for (const QRegularExpressionMatch &option : listed.globalMatch(options)) {
        ++named;
        // The character after the name is part of the search, so an option is not found merely as
        // the beginning of a longer one. In the usage a name is followed by a blank, as "--export
        // FILE", by the end of a line, as "--version", or by a bracket, as "[--strict]".
        QVERIFY2(QString::fromUtf8(kUsage).contains(option.captured(1) + QLatin1Char(' '))
                     || QString::fromUtf8(kUsage).contains(option.captured(1) + QLatin1Char('\n'))
                     || QString::fromUtf8(kUsage).contains(option.captured(1) + QLatin1Char(']')),
                 qPrintable(option.captured(1)));
    }
    // Guards the loop itself: if the help's layout changed so that the pattern matched nothing,
    // the loop would pass without checking a thing. The usage names ten long options, so eight
    // leaves a little room.
    QVERIFY(named >= 8);
}

// Three command lines with the same mistake in them, and the one error text that they must share.
void TestCommandLine::modesWithoutAWindowSayAlike_data()
{
    QTest::addColumn<QString>("placed"); // "path=fixture"
    QTest::addColumn<QStringList>("exporting");
    QTest::addColumn<QStringList>("drawing");
    QTest::addColumn<QStringList>("translating");
    QTest::addColumn<QByteArray>("err"); // what each says

    const QString good = QStringLiteral("c.orv=two-by-three");
    // Splits at single blanks, so an argument in these rows cannot contain one.
    const auto args = [](const char *text) { return QString::fromLatin1(text).split(u' '); };
    // Run's message, once, where Run stops; the picture draws every refused
    // phase, and the translation writes nothing, but both say what Run says.
    QTest::newRow("a refused phase")
        << QStringLiteral("c.orv=phase-out-of-range") << args("--export c.orv")
        << args("--picture c.orv") << args("--qasm c.orv")
        << QByteArray("calvex: c.orv: Must Be Number Between -360 and 360!\n");
    QTest::newRow("a phase that is not an integer")
        << QStringLiteral("c.orv=phase-not-integer") << args("--export c.orv")
        << args("--picture c.orv") << args("--qasm c.orv")
        << QByteArray("calvex: c.orv: '1 ' is not a valid integer value.\n");
    // -o names a folder for --export and a file for the two others. The arguments differ for that
    // reason, but the message is about the folder nowhere in all three.
    QTest::newRow("a missing output folder")
        << good << args("--export c.orv -o nowhere") << args("--picture c.orv -o nowhere/c.svg")
        << args("--qasm c.orv -o nowhere/c.qasm")
        << QByteArray("calvex: nowhere: No such folder.\n");
    // Here the circuit itself stands where a folder is needed, so c.orv exists and is readable but
    // c.orv/c.svg cannot be.
    QTest::newRow("an output folder that is a file")
        << good << args("--export c.orv -o c.orv") << args("--picture c.orv -o c.orv/c.svg")
        << args("--qasm c.orv -o c.orv/c.qasm") << QByteArray("calvex: c.orv: Not a folder.\n");
    QTest::newRow("a folder as FILE")
        << QStringLiteral("d/c.orv=two-by-three") << args("--export d") << args("--picture d")
        << args("--qasm d") << QByteArray("calvex: d: Is a folder, not a circuit file.\n");
}

void TestCommandLine::modesWithoutAWindowSayAlike()
{
    QFETCH(QString, placed);
    QFETCH(QStringList, exporting);
    QFETCH(QStringList, drawing);
    QFETCH(QStringList, translating);
    QFETCH(QByteArray, err);

    const QString path = m_dir->filePath(placed.section(QLatin1Char('='), 0, 0));
    prepareFolder(QFileInfo(path).absolutePath());
    placeFixture(placed.section(QLatin1Char('='), 1), path);
    // Standard output is left out of the comparison because the modes do differ there: --export
    // prints a line for a circuit with a refused phase.
    for (const QStringList &arguments : {exporting, drawing, translating}) {
        const Outcome program = runProgram(arguments, m_dir->path());
        QCOMPARE(program.status, 1);
        QCOMPARE(program.err, err);
    }
}

// The environment column holds the settings added for the row; with none, the program sees no
// display at all.
void TestCommandLine::noDisplay_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");

    const QByteArray none("calvex: no display to show the editor on (neither DISPLAY nor "
                          "WAYLAND_DISPLAY is set); --export, --picture and --qasm need no "
                          "display\n");
    QTest::newRow("none named") << QStringList() << QStringList() << none;
    QTest::newRow("none named, with a FILE")
        << QStringList() << QStringList {QStringLiteral("c.orv")} << none;
    // Relies on no display server answering as number 9713 on the machine that runs the tests. The
    // message repeats the name, so a mistyped DISPLAY can be seen from it.
    QTest::newRow("a display that is not there")
        << QStringList {QStringLiteral("DISPLAY=:9713")} << QStringList()
        << QByteArray("calvex: cannot open the display \":9713\" to show the editor on; --export, "
                      "--picture and --qasm need no display\n");
    // Qt's own options reach Qt, the platform named there winning.
    QTest::newRow("a platform named on the command line")
        << QStringList {QStringLiteral("QT_QPA_PLATFORM=offscreen")}
        << QStringList {QStringLiteral("-style"), QStringLiteral("windows"),
                        QStringLiteral("-platform"), QStringLiteral("nothere"),
                        QStringLiteral("c.orv")}
        << QByteArray("calvex: cannot show the editor on Qt's platform \"nothere\"; --export, "
                      "--picture and --qasm need no display\n");
    QTest::newRow("a platform that is not there")
        << QStringList {QStringLiteral("QT_QPA_PLATFORM=nothere")} << QStringList()
        << QByteArray("calvex: cannot show the editor on Qt's platform \"nothere\"; --export, "
                      "--picture and --qasm need no display\n");
}

void TestCommandLine::noDisplay()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);

    // The circuit c.orv that some rows name is not there, and yet just the display is complained
    // about: the editor has to find its display before it looks at the FILE.
    const Outcome program = runProgram(arguments, m_dir->path(), environment);
    QCOMPARE(program.status, 1); // not Qt's abort
    QCOMPARE(program.err, err);
    QCOMPARE(program.out, QByteArray());
}

void TestCommandLine::fullStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");

    // The text is the system's own for a full device, put after the words "standard output". In
    // the row with three FILEs the first c.orv loses its line and brings this message, gone.orv
    // then reports its own error, and the loss for the second c.orv adds nothing.
    const QByteArray full("calvex: standard output: No space left on device\n");
    QTest::newRow("--export") << QStringList {QStringLiteral("--export"), QStringLiteral("c.orv")}
                              << full;
    // The line is written once, with the first line that is lost.
    QTest::newRow("--export, a failure too")
        << QStringList {QStringLiteral("--export"), QStringLiteral("c.orv"),
                        QStringLiteral("gone.orv"), QStringLiteral("c.orv")}
        << full + "calvex: gone.orv: File not found.\n";
    QTest::newRow("--help") << QStringList {QStringLiteral("--help")} << full;
    QTest::newRow("--version") << QStringList {QStringLiteral("--version")} << full;
}

void TestCommandLine::fullStandardOutput()
{
    // A script that keeps the output (calvex --export *.orv > list) must
    // learn that it was lost.
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("this system has no /dev/full");
    placeFixture(QStringLiteral("two-by-three"), m_dir->filePath(QStringLiteral("c.orv")));

    // The shell does the redirection, as in a user's script. After -c and the script, the next
    // argument becomes $0, here the program, and the rest become "$@", so no argument needs
    // quoting. exec replaces the shell, which makes the status that comes back the program's own.
    const Outcome program
        = RunWithoutDisplay(QStringLiteral("/bin/sh"),
                            QStringList {QStringLiteral("-c"),
                                         QStringLiteral("exec \"$0\" \"$@\" > /dev/full"), kProgram}
                                + arguments,
                            m_dir->path());
    QCOMPARE(program.status, 1);
    QCOMPARE(program.err, err);
}

void TestCommandLine::exportFileFails_data()
{
    QTest::addColumn<QString>("shell"); // run before the program, by /bin/sh
    QTest::addColumn<QByteArray>("circuit");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("written"); // the export files Run replaced
    QTest::addColumn<QStringList>("untouched"); // those after the one that failed

    // An ordinary circuit for the row where a folder blocks a file. There the size of the data
    // does not matter, while the limit on sizes needs the larger one built below.
    const QByteArray small
        = ReadFileBytes(QDir(kFixtures).filePath(QStringLiteral("two-by-three")));
    // Three cells whose phases fill more than the limit below.
    QByteArray large = "1\n3\n\n\n\n\n\n\n\n\n";
    // Blanks before the number pad a phase to exactly kMaxTextLength characters, the last two
    // being 45. The value is within -360 to 360 and leading blanks are accepted, so Run gets as
    // far as writing. Dimensions and registers stay small enough for the limit, which makes the
    // phases file the first to fail.
    for (int k = 0; k < 3; ++k)
        large += QByteArray(kMaxTextLength - 2, ' ') + "45\nH\n";

    // The window says what failed; the line also names the file.
    QTest::newRow("a folder where an export file goes")
        << QStringLiteral("mkdir QuantReg.txt") << small
        << QByteArray("calvex: c.orv: QuantReg.txt: File access denied.\n")
        << QStringList {QLatin1String(kDimensionsFile)}
        << QStringList {QLatin1String(kPhasesFile), QLatin1String(kGatesFile)};
    // Where the window gives a number, the system's words for it too.
    QTest::newRow("a limit on file sizes")
        << QStringLiteral("ulimit -f 64") << large
        << QByteArray("calvex: c.orv: QuantPhase.txt: I/O error 27 (File too large).\n")
        << QStringList {QLatin1String(kDimensionsFile), QLatin1String(kRegistersFile)}
        << QStringList {QLatin1String(kGatesFile)};
}

void TestCommandLine::pictureFileFails_data()
{
    QTest::addColumn<QString>("shell"); // run before the program, by /bin/sh
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QByteArray>("err");
    // As --export says it: the window's words, and for a number the
    // system's too. The translation's file is said the same way.
    QTest::newRow("a folder where the picture goes")
        << QStringLiteral("mkdir c.svg") << "c.svg"
        << QByteArray("calvex: c.svg: File access denied.\n");
    // Writing past the limit raises SIGXFSZ, which ends a process unless the signal is ignored,
    // caught or blocked. The write can return error 27 just in that case, so the expected message
    // and status also depend on the program not being killed by it.
    QTest::newRow("a limit on file sizes, SVG")
        << QStringLiteral("ulimit -f 0") << "c.svg"
        << QByteArray("calvex: c.svg: I/O error 27 (File too large).\n");
    QTest::newRow("a limit on file sizes, PNG")
        << QStringLiteral("ulimit -f 0") << "c.png"
        << QByteArray("calvex: c.png: I/O error 27 (File too large).\n");
    QTest::newRow("a limit on file sizes, PDF")
        << QStringLiteral("ulimit -f 0") << "c.pdf"
        << QByteArray("calvex: c.pdf: I/O error 27 (File too large).\n");
    // The notes on the two cells come first because the translation is made before its file is
    // opened for writing. They name the circuit, c.orv, while the last line names the file that
    // could not be written.
    QTest::newRow("a limit on file sizes, OpenQASM")
        << QStringLiteral("ulimit -f 0") << "c.qasm"
        << QByteArray("calvex: c.orv: step 2, q[1]: a Cntr that controls nothing has no textbook "
                      "reading; written as the opaque gate cntr.\n"
                      "calvex: c.orv: step 3, q[0]: CN without a Cntr has no textbook reading; "
                      "written as the opaque gate cn.\n"
                      "calvex: c.qasm: I/O error 27 (File too large).\n");
}

void TestCommandLine::pictureFileFails()
{
    QFETCH(QString, shell);
    QFETCH(QString, picture);
    QFETCH(QByteArray, err);
    WriteFileBytes(m_dir->filePath(QStringLiteral("c.orv")),
                   ReadFileBytes(QDir(kFixtures).filePath(QStringLiteral("two-by-three"))));
    // The ending of the picture column picks the mode: .qasm is translated, another ending is
    // drawn. The row's shell command and the program are joined by &&, so a failed preparation
    // does not run the program, and a limit set with ulimit passes on to it through exec.
    const Outcome program = RunWithoutDisplay(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), shell + QStringLiteral(" && exec \"$0\" \"$@\""), kProgram,
         picture.endsWith(QLatin1String(".qasm")) ? QStringLiteral("--qasm")
                                                  : QStringLiteral("--picture"),
         QStringLiteral("c.orv"), QStringLiteral("--output"), picture},
        m_dir->path());
    QCOMPARE(program.err, err);
    QCOMPARE(program.out, QByteArray());
    QCOMPARE(program.status, 1);
}

void TestCommandLine::exportFileFails()
{
    QFETCH(QString, shell);
    QFETCH(QByteArray, circuit);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, written);
    QFETCH(QStringList, untouched);
    prepareFolder(m_dir->path());
    // prepareFolder has just made this as a plain file, and the row that runs mkdir QuantReg.txt
    // would fail on it before the program started. In the row with the size limit the file is
    // simply created by the export.
    QFile::remove(m_dir->filePath(QLatin1String(kRegistersFile)));
    WriteFileBytes(m_dir->filePath(QStringLiteral("c.orv")), circuit);

    const Outcome program
        = RunWithoutDisplay(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), shell + QStringLiteral(" && exec \"$0\" \"$@\""),
                             kProgram, QStringLiteral("--export"), QStringLiteral("c.orv")},
                            m_dir->path());
    QCOMPARE(program.err, err);
    QCOMPARE(program.out, QByteArray());
    // Together with the empty output above, this shows that an export broken off half way does not
    // report its circuit as done, although some files have been replaced.
    QCOMPARE(program.status, 1);
    // The files before the one that failed are written, those after untouched.
    for (const QString &name : std::as_const(written))
        QVERIFY2(ReadFileBytes(m_dir->filePath(name)) != kEarlier, qPrintable(name));
    // Finding the earlier text here shows that Run stops at the first file it cannot write and
    // does not go on to the next.
    for (const QString &name : std::as_const(untouched))
        QCOMPARE(ReadFileBytes(m_dir->filePath(name)), kEarlier);
}

// Rows for the editor started with a FILE, and the state it must then be in. The fixture is placed
// at sub/c.orv under the row's folder whenever an argument is given.
void TestCommandLine::editorOpensTheFile_data()
{
    QTest::addColumn<QString>("fixture"); // empty: no such file
    QTest::addColumn<QString>("argument"); // relative to the test's folder; empty: none
    QTest::addColumn<QString>("folder"); // the working directory after, relative
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QStringList>("shown"); // "kind: text"

    const QString loadDone = QStringLiteral("information: Load  done");
    QTest::newRow("a relative path") << "two-by-three"
                                     << "sub/c.orv"
                                     << "sub" << true << QStringList {loadDone};
    // The leading slash is just a mark for the test, which puts the full path of the placed file
    // in its stead, since the temporary folder's name is not known in advance.
    QTest::newRow("an absolute path") << "full-grid"
                                      << "/sub/c.orv"
                                      << "sub" << true << QStringList {loadDone};
    // The working directory still becomes the circuit's folder, although the file could not be
    // opened; the same holds for the file with the bad first line.
    QTest::newRow("a missing file")
        << QString() << "sub/c.orv"
        << "sub" << false << QStringList {QStringLiteral("error: File not found")};
    QTest::newRow("a bad first line")
        << "qubits-not-integer"
        << "sub/c.orv"
        << "sub" << false
        << QStringList {QStringLiteral("error: 'x' is not a valid integer value")};
    // Without a FILE nothing is opened: no box is shown and the working directory stays where it
    // was.
    QTest::newRow("no FILE") << QString() << QString() << "." << false << QStringList();
}

void TestCommandLine::editorOpensTheFile()
{
    QFETCH(QString, fixture);
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    QFETCH(bool, editing);
    QFETCH(QStringList, shown);

    // The first entry stands for the program's own name, as in the arguments a process receives,
    // so the FILE has to come second.
    QStringList arguments {QStringLiteral("calvex")};
    if (!argument.isEmpty()) {
        const QString path = m_dir->filePath(QStringLiteral("sub/c.orv"));
        placeFixture(fixture, path);
        arguments << (argument.startsWith(QLatin1Char('/')) ? path : argument);
    }
    const CommandLine line = ParseCommandLine(arguments);
    QCOMPARE(int(line.mode), int(CommandLine::Mode::Editor));

    // The scripted dialogs must be in place before the editor starts, because opening the FILE
    // shows its boxes from within StartEditor.
    ScriptedDialogs dialogs;
    MainWindow window;
    StartEditor(window, line);
    // Holds for the failing rows too: a FILE that cannot be opened leaves the user with an editor
    // on screen.
    QVERIFY(window.isVisible());

    QStringList texts;
    for (const ScriptedDialogs::Shown &box : std::as_const(dialogs.shown))
        texts << box.kind + QStringLiteral(": ") + box.text;
    QCOMPARE(texts, shown);
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link, and the current directory is then reported by its resolved path. Compared as plain
    // text, one folder could look like two.
    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
             QFileInfo(m_dir->filePath(folder)).canonicalFilePath());

    // Editing as after Open, or still Setup.
    CircuitSheet &sheet = window.sheet();
    // The qubit count and the Accept button belong to Setup, while Run, Save and the cells belong
    // to Editing, so the two groups must be enabled in opposite states. Checking both catches a
    // start that switches over one half of the window.
    QCOMPARE(sheet.qubitCount->isEnabled(), !editing);
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("ButtonAccept"))->isEnabled(),
             !editing);
    QCOMPARE(window.findChild<QAction *>(QStringLiteral("Run"))->isEnabled(), editing);
    QCOMPARE(window.findChild<QAction *>(QStringLiteral("Save1"))->isEnabled(), editing);
    QCOMPARE(sheet.cells[0].param->isEnabled(), editing);
    // Open writes no dimensions into the status bar.
    QCOMPARE(window.findChild<StatusPanels *>(QStringLiteral("StatusBar1"))->panelText(0),
             QString());
    // The first line of a circuit file is its qubit count, and the sheet has to show that same
    // text. This tells a real load from a window that merely changed its mode.
    if (editing) {
        const QByteArray first
            = ReadFileBytes(m_dir->filePath(QStringLiteral("sub/c.orv"))).split('\n').constFirst();
        QCOMPARE(sheet.qubitCount->currentText(), QString::fromLatin1(first));
    }
}

// Arguments and paths are kept as raw bytes here, since QString cannot carry these names
// unchanged. In written, a row names either an export folder or a single file, and holding decides
// which: empty means an export to compare with the window's, and text means something the file has
// to contain.
void TestCommandLine::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("written"); // the export's folder, or the file written
    QTest::addColumn<QByteArray>("holding"); // what that file holds; empty: an export

    // The circuit is d\x9b/x\xff.orv, a stray byte in its folder's name and
    // in its own; the lines show them as the terminal shows control
    // characters.
    const QByteArray circuit("d\x9b/x\xff.orv");
    // The doubled backslash is a real backslash in the expected output: the single byte 9b is
    // printed as the four characters \x9b. A terminal or a log thus gets readable text in place of
    // the stray byte.
    const QByteArray fills("d\\x9b/x\\xff.orv: 1 EDB and 2 CBB set to default\n");
    const QByteArray opaque(
        "calvex: d\\x9b/x\\xff.orv: step 2, q[1]: a Cntr that controls nothing has no textbook "
        "reading; written as the opaque gate cntr.\n"
        "calvex: d\\x9b/x\\xff.orv: step 3, q[0]: CN without a Cntr has no textbook reading; "
        "written as the opaque gate cn.\n");
    QTest::newRow("--export beside the file")
        << QByteArrayList {"--export", circuit} << fills << QByteArray() << 0 << QByteArray("d\x9b")
        << QByteArray();
    QTest::newRow("--export into a folder so named")
        << QByteArrayList {"--export", circuit, "--output", "o\xfe"} << fills << QByteArray() << 0
        << QByteArray("o\xfe") << QByteArray();
    // The second name begins with the escape byte, which starts a terminal command. It must come
    // out as the two characters \e, so that printing a file's name cannot clear the screen.
    QTest::newRow("--export of a missing file")
        << QByteArrayList {"--export", "d\x9b/none\xff.orv", "\x1b[2J\xc0.orv"} << QByteArray()
        << QByteArray("calvex: d\\x9b/none\\xff.orv: File not found.\n"
                      "calvex: \\e[2J\\xc0.orv: File not found.\n")
        << 1 << QByteArray() << QByteArray();
    QTest::newRow("--export into a missing folder")
        << QByteArrayList {"--export", circuit, "--output", "n\xfe"} << QByteArray()
        << QByteArray("calvex: n\\xfe: No such folder.\n") << 1 << QByteArray() << QByteArray();
    // Just the ending is replaced in the file's name, and the stray byte before it stays as it
    // was. Inside the picture the name is escaped with capital hexadecimal digits, x\xFF.orv,
    // where the error lines use small ones.
    QTest::newRow("--picture beside the file")
        << QByteArrayList {"--picture", circuit} << QByteArray() << QByteArray() << 0
        << QByteArray("d\x9b/x\xff.svg") << QByteArray("<title>x\\xFF.orv</title>");
    // The ending .png picks the format, and the row looks for the start of the PNG signature. The
    // folder and the file have a stray byte each, which tests the two parts of the path.
    QTest::newRow("--picture into a folder so named, as a PNG")
        << QByteArrayList {"--picture", circuit, "-o", "o\xfe/p\x9b.png"} << QByteArray()
        << QByteArray() << 0 << QByteArray("o\xfe/p\x9b.png") << QByteArray("\x89PNG");
    QTest::newRow("--picture into a missing folder")
        << QByteArrayList {"--picture", circuit, "-o", "n\xfe/p.svg"} << QByteArray()
        << QByteArray("calvex: n\\xfe: No such folder.\n") << 1 << QByteArray() << QByteArray();
    // The cells no textbook reads are said, the file still written.
    QTest::newRow("--qasm beside the file")
        << QByteArrayList {"--qasm", circuit} << QByteArray() << opaque << 0
        << QByteArray("d\x9b/x\xff.qasm") << QByteArray("// x\\xFF.orv, translated");
    QTest::newRow("--qasm into a folder so named")
        << QByteArrayList {"--qasm", circuit, "--output", "o\xfe"} << QByteArray() << opaque << 0
        << QByteArray("o\xfe/x\xff.qasm") << QByteArray("OPENQASM 2.0;");
    // The circuit is given twice but one line is expected, because the folder is checked once and
    // not again for a second FILE.
    QTest::newRow("--qasm into a missing folder")
        << QByteArrayList {"--qasm", circuit, circuit, "--output", "n\xfe"} << QByteArray()
        << QByteArray("calvex: n\\xfe: No such folder.\n") << 1 << QByteArray() << QByteArray();
}

void TestCommandLine::namesThatAreNotUtf8()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, status);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, holding);

    const QByteArray root = QFile::encodeName(m_dir->filePath(QStringLiteral("names")));
    // Removes the tree however the function is left, including the early return inside a failed
    // QCOMPARE or QVERIFY. It works on bytes, as these names would not survive the way through
    // QString, and it runs before cleanup takes away the folder around it.
    const struct Removed
    {
        QByteArray root;
        ~Removed() { RemoveTree(root); }
    } removed {root};
    // mkdir makes one level at a time, so root has to come first in the list. The plain system
    // call is used because it takes the name as bytes; a file system that refuses such names fails
    // the test here.
    for (const QByteArray &folder : {root, root + "/d\x9b", root + "/o\xfe"})
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    QVERIFY(WriteBytesAt(root + "/d\x9b/x\xff.orv",
                         ReadFileBytes(QDir(kFixtures).filePath(QStringLiteral("two-by-three")))));

    const Outcome program = RunWithoutDisplay(kProgram, arguments, root);
    QCOMPARE(program.err, err);
    QCOMPARE(program.out, out);
    QCOMPARE(program.status, status);
    // Rows that expect an error and no file end here, with the messages and the status already
    // compared.
    if (written.isEmpty())
        return;
    if (!holding.isEmpty()) {
        // A file that cannot be read counts as empty, so a missing one fails this check and needs
        // no test of its own.
        QVERIFY(BytesAt(root + '/' + written).value_or(QByteArray()).contains(holding));
        return;
    }
    // The window's export of the same circuit, file by file.
    QStringList files;
    // Builds the same layout as exportOf, but reads through byte paths. The two have to stay
    // alike, since the result is compared with a text that exportOf made. A missing file shows up
    // as "none" in the failure message.
    for (const char *name : kFiles) {
        files << QLatin1String(name) + QStringLiteral(": ")
                + QString::fromLatin1(BytesAt(root + '/' + written + '/' + name).value_or("none"));
    }
    QCOMPARE(files.join(QLatin1Char('\n')), windowExportOf(QStringLiteral("two-by-three")));
}

void TestCommandLine::qasm_data()
{
    QTest::addColumn<QStringList>("placed"); // "path=fixture"
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("err");
    QTest::addColumn<int>("status");
    // "path=fixture": the translation of the fixture, named as the fixture's
    // FILE; "path=": the file as it was before ("earlier"), or missing.
    QTest::addColumn<QStringList>("written");

    // Splits at blanks and drops empty pieces, so neither a path nor an argument in these rows can
    // contain a blank.
    const auto list = [](const char *text) {
        return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    // Cells with no textbook reading are reported and still written as opaque gates, so the rows
    // that expect these lines and nothing else have status 0. Steps count from 1 or more in the
    // text, and the lines name the circuit as it was given.
    const QStringList twoByThree {
        QStringLiteral("calvex: x.orv: step 2, q[1]: a Cntr that controls nothing has no "
                       "textbook reading; written as the opaque gate cntr."),
        QStringLiteral("calvex: x.orv: step 3, q[0]: CN without a Cntr has no textbook reading; "
                       "written as the opaque gate cn.")};
    QTest::newRow("FILE's name with .qasm, beside it")
        << list("a/x.orv=one-by-one") << list("--qasm a/x.orv") << QStringList() << 0
        << list("a/x.qasm=one-by-one");
    // Listing "x.qasm=" checks that a named output replaces the default one: x.qasm was not
    // placed, so it must still be missing.
    QTest::newRow("-o OUT") << list("x.orv=one-by-one") << list("--qasm -o y.qasm x.orv")
                            << QStringList() << 0 << list("y.qasm=one-by-one x.qasm=");
    // The file out/keep is placed just to bring the folder out into being. With it there, --output
    // is taken as a folder and the file inside gets the circuit's name.
    QTest::newRow("--output an existing folder")
        << list("x.orv=one-by-one out/keep=one-by-one") << list("--qasm x.orv --output out")
        << QStringList() << 0 << list("out/x.qasm=one-by-one");
    QTest::newRow("cells no textbook reads are named; the file is written")
        << list("x.orv=two-by-three") << list("--qasm x.orv") << twoByThree << 0
        << list("x.qasm=two-by-three");
    // x.qasm is placed with the earlier text and must keep it, so a strict refusal does not cost
    // the user an older translation. The messages end without the words about an opaque gate,
    // since none is written.
    QTest::newRow("--strict refuses them")
        << list("x.orv=two-by-three x.qasm=") << list("--qasm --strict x.orv")
        << QStringList {QStringLiteral("calvex: x.orv: step 2, q[1]: a Cntr that controls "
                                       "nothing has no textbook reading."),
                        QStringLiteral("calvex: x.orv: step 3, q[0]: CN without a Cntr has no "
                                       "textbook reading.")}
        << 1 << list("x.qasm=");
    QTest::newRow("--strict lets a textbook circuit through")
        << list("x.orv=one-by-one") << list("--qasm x.orv --strict") << QStringList() << 0
        << list("x.qasm=one-by-one");
    // Three circuits fail for three reasons and get a line each. x.qasm was there before and keeps
    // its text, while y.qasm and z.qasm must not appear.
    QTest::newRow("what Run refuses writes nothing")
        << list("x.orv=phase-out-of-range x.qasm= y.orv=qubits-not-integer")
        << list("--qasm x.orv y.orv z.orv --output .")
        << QStringList {QStringLiteral("calvex: x.orv: Must Be Number Between -360 and 360!"),
                        QStringLiteral("calvex: y.orv: 'x' is not a valid integer value."),
                        QStringLiteral("calvex: z.orv: File not found.")}
        << 1 << list("x.qasm= y.qasm= z.qasm=");
    // a/x.orv and c/x.orv both translate to out/x.qasm, and the later one wins. The expected notes
    // are written for x.orv, so the name is replaced by a/x.orv; this is done on copies, because
    // replace changes the string it is called on.
    QTest::newRow("several FILEs into DIR, going on after a failure")
        << list("a/x.orv=two-by-three b/y.orv=phase-not-integer c/x.orv=one-by-one "
                "out/keep=one-by-one")
        << list("--qasm a/x.orv b/y.orv c/x.orv -o out")
        << QStringList {QString(twoByThree.at(0))
                            .replace(QLatin1String("x.orv"), QLatin1String("a/x.orv")),
                        QString(twoByThree.at(1))
                            .replace(QLatin1String("x.orv"), QLatin1String("a/x.orv")),
                        QStringLiteral("calvex: b/y.orv: '1 ' is not a valid integer value.")}
        << 1 << list("out/x.qasm=one-by-one out/y.qasm= a/x.qasm=");
    QTest::newRow("several FILEs, DIR missing")
        << list("a/x.orv=one-by-one b/y.orv=one-by-one")
        << list("--qasm a/x.orv b/y.orv --output nowhere")
        << QStringList {QStringLiteral("calvex: nowhere: No such folder.")} << 1
        << list("nowhere/x.qasm= a/x.qasm=");
    // The circuit already ends in .qasm, so its default output would be the circuit itself. The
    // program has to refuse, and the circuit's bytes are compared afterwards.
    QTest::newRow("never over FILE")
        << list("c.qasm=one-by-one") << list("--qasm c.qasm")
        << QStringList {QStringLiteral("calvex: c.qasm: The translation would replace the "
                                       "circuit file; name another with --output.")}
        << 1 << list("c.qasm=");
    QTest::newRow("OUT in a missing folder, as --picture says it")
        << list("x.orv=one-by-one") << list("--qasm x.orv -o nowhere/x.qasm")
        << QStringList {QStringLiteral("calvex: nowhere: No such folder.")} << 1
        << list("nowhere/x.qasm=");
    // Gives the error line followed by the lines of the usage. The final newline of kUsage would
    // leave an empty piece after splitting; dropping it lets lines() put the text back together
    // exactly.
    const auto usage = [](const char *error) {
        return QStringList {QStringLiteral("calvex: ") + QString::fromUtf8(error)}
        + QString::fromUtf8(kUsage).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    QTest::newRow("--qasm without a FILE")
        << QStringList() << list("--qasm") << usage("--qasm needs at least one FILE.") << 2
        << QStringList();
    QTest::newRow("--strict without --qasm")
        << list("x.orv=one-by-one") << list("--export --strict x.orv")
        << usage("--strict goes with --qasm.") << 2 << QStringList();
    QTest::newRow("--qasm with --export")
        << list("x.orv=one-by-one") << list("--export --qasm x.orv")
        << usage("--qasm and --export go one at a time.") << 2 << list("x.qasm=");
    QTest::newRow("--qasm with a drawing option")
        << list("x.orv=one-by-one") << list("--qasm x.orv --qubit0 top")
        << usage("--qubit0 goes with --picture.") << 2 << list("x.qasm=");
    // --output may name a file here, so the message mentions both a file and a folder, unlike the
    // one for an empty --output with --export.
    QTest::newRow("--output empty")
        << list("x.orv=one-by-one") << list("--qasm x.orv --output=")
        << usage("--output needs a file or, for several FILEs, a folder.") << 2 << list("x.qasm=");
}

void TestCommandLine::qasm()
{
    QFETCH(QStringList, placed);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, err);
    QFETCH(int, status);
    QFETCH(QStringList, written);

    // Remembers what the placed files held before the run. A path that is missing from the map was
    // not there, and that is how the check below tells "unchanged" from "still missing".
    QMap<QString, QByteArray> before;
    for (const QString &place : std::as_const(placed)) {
        const QString path = m_dir->filePath(place.section(QLatin1Char('='), 0, 0));
        const QString fixture = place.section(QLatin1Char('='), 1);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (fixture.isEmpty())
            WriteFileBytes(path, kEarlier);
        else
            placeFixture(fixture, path);
        before.insert(path, ReadFileBytes(path));
    }
    const Outcome program = runProgram(arguments, m_dir->path());
    QCOMPARE(program.err, lines(err));
    QCOMPARE(program.out, QByteArray());
    QCOMPARE(program.status, status);
    for (const QString &expected : std::as_const(written)) {
        const QString path = m_dir->filePath(expected.section(QLatin1Char('='), 0, 0));
        const QString fixture = expected.section(QLatin1Char('='), 1);
        // Existence is compared both ways: a file that was placed must still be there, and one
        // that was not must not have been made. The contents are compared just for the former, as
        // there is nothing to read for the latter.
        if (fixture.isEmpty()) {
            // Untouched: as placed, or still missing.
            QCOMPARE(QFileInfo::exists(path), before.contains(path));
            if (before.contains(path))
                QCOMPARE(ReadFileBytes(path), before.value(path));
            continue;
        }
        // The core's translation of the fixture, named as the FILE that
        // holds it.
        QString source;
        // Finds the circuit that a translation came from, because its file name goes into the
        // translated text. The first placed .orv with the same fixture is taken, which leaves out
        // helpers such as out/keep. For out/x.qasm=one-by-one in the row with several FILEs, this
        // passes over a/x.orv and b/y.orv and settles on c/x.orv, giving the name x.orv.
        for (const QString &place : std::as_const(placed)) {
            const QString file = place.section(QLatin1Char('='), 0, 0);
            if (source.isEmpty() && place.section(QLatin1Char('='), 1) == fixture
                && file.endsWith(QLatin1String(".orv")))
                source = QFileInfo(file).fileName();
        }
        // Follows the steps needed for a translation in this process: the lines are read into a
        // circuit, which is cut to its dimensions before it is translated. The program's file must
        // equal the result byte for byte.
        Circuit circuit = CircuitFromLines(ReadCircuitFileLines(QDir(kFixtures).filePath(fixture)));
        CutToDimensions(circuit);
        QCOMPARE(ReadFileBytes(path), TranslateToQasm(circuit, source).text);
    }
}

// Supplies the application object that the windows in this process need; running without a display
// concerns the child program alone. The include after it brings in the code moc generates for the
// class, which is needed here because a class with Q_OBJECT is declared in a source file.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
