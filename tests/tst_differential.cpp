#include "circuit/CircuitLines.h"
#include "circuit/Run.h"
#include "files/CircuitPicture.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/LargestCircuit.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "support/SheetPicture.h"
#include "text/ControlCharacters.h"
#include "text/Errors.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <memory>

// The command line's modes run on the circuit core, the window on its
// controls: for every fuzz seed and every test circuit, both give the same
// four files, the same fill counts, the same messages in the same order,
// the same status and the same pictures.

namespace {

const QString kProgram = QStringLiteral(CALVEX_PROGRAM);
const QString kSource = QStringLiteral(CALVEX_SOURCE_DIR);
const QString kName = QStringLiteral("c.orv");
const QByteArray kEarlier("earlier");
// The formats drawn: the core's own, and the PNG the window's part draws.
const char *const kPictures[] = {"svg", "tex", "pdf", "png"};

// What one path does with a circuit file.
struct Result
{
    QByteArray exportOut; // the fill counts' line, when Run went through
    QByteArray exportErr; // the messages, one line each
    int exportStatus = 0;
    QStringList files; // the four export files, named
    QByteArray pictureErr;
    int pictureStatus = 0;
    QList<QByteArray> pictures; // empty where none was written
};

void prepareFolder(const QString &folder, const QByteArray &circuit)
{
    QVERIFY(QDir().mkpath(folder));
    for (const char *name : kExportFileNames)
        WriteFileBytes(QDir(folder).filePath(QLatin1String(name)), kEarlier);
    WriteFileBytes(QDir(folder).filePath(kName), circuit);
}

QStringList exportFiles(const QString &folder)
{
    QStringList files;
    for (const char *name : kExportFileNames) {
        files << QLatin1String(name) + QStringLiteral(": ")
                + QString::fromLatin1(
                     ReadFileBytes(QDir(folder).filePath(QLatin1String(name))).toBase64());
    }
    return files;
}

QByteArray fileOrNothing(const QString &path)
{
    return QFileInfo::exists(path) ? ReadFileBytes(path) : QByteArray();
}

// The lines the command line must write for the boxes the window showed: the
// same texts, their control characters escaped as on a terminal.
QByteArray asLines(const QList<ScriptedDialogs::Shown> &shown)
{
    QByteArray lines;
    for (const ScriptedDialogs::Shown &box : shown) {
        QString text;
        if (box.kind == QLatin1String("error"))
            text = ErrorReportText(box.text);
        else if (box.kind == QLatin1String("information")
                 && box.text != QLatin1String(kLoadDoneText))
            text = box.text;
        else
            continue;
        lines += "calvex: " + kName.toUtf8() + ": " + EscapeControlCharacters(text).toUtf8() + '\n';
    }
    return lines;
}

// Where the window's Run refused a phase, its status panel shows the gate
// count alone, and the command line says instead what the window's marks
// show: where the phase file stopped (the one phase marked refused), and
// the phases and gates marked filled. Empty where no phase is refused.
QString refusedRunLine(const CircuitSheet &sheet)
{
    QString where;
    int phases = 0;
    int gates = 0;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const SheetCell &cell = sheet.cell(r, c);
            if (IsMarkedRefusedPhase(cell.param))
                where = QStringLiteral("qubit %1, step %2").arg(r).arg(c);
            phases += IsMarkedFilledByRun(cell.param) ? 1 : 0;
            gates += IsMarkedFilledByRun(cell.gate) ? 1 : 0;
        }
    }
    if (where.isEmpty())
        return where;
    return QStringLiteral("the four files written, QuantPhase.txt stopping before the refused "
                          "phase at %1; %2 EDB and %3 CBB set to default")
        .arg(where)
        .arg(phases)
        .arg(gates);
}

// The window: Open confirmed in its dialog, the picture of what it opened,
// then Run as the menu offers it.
Result throughTheWindow(const QString &folder, const QByteArray &circuit)
{
    Result result;
    prepareFolder(folder, circuit);
    const ScopedWorkingDirectory elsewhere;
    ScriptedDialogs dialogs;
    MainWindow window;
    window.show();
    dialogs.confirmAnswer = true;
    dialogs.nextFilePath = QDir(folder).filePath(kName);
    window.OpenClick();
    auto *run = window.findChild<QAction *>(QStringLiteral("Run"));
    const bool opened = run->isEnabled();
    const QByteArray openLines = asLines(dialogs.shown);

    result.pictureErr = openLines;
    if (opened) {
        const CircuitPicture picture = ReadCircuitPicture(window.sheet(), kName);
        for (const QString &problem : picture.problems)
            result.pictureErr += "calvex: " + kName.toUtf8() + ": "
                + EscapeControlCharacters(problem).toUtf8() + '\n';
        for (const char *format : kPictures) {
            result.pictures << PictureBytes(
                picture, *PictureFormatOf(QStringLiteral("p.") + QLatin1String(format)));
        }
    } else {
        for (std::size_t k = 0; k < std::size(kPictures); ++k)
            result.pictures << QByteArray();
    }
    result.pictureStatus = result.pictureErr.isEmpty() ? 0 : 1;

    run->trigger(); // does nothing unless the Open reached Editing mode
    result.exportErr = asLines(dialogs.shown);
    result.exportStatus = result.exportErr.isEmpty() ? 0 : 1;
    auto *status = window.findChild<StatusPanels *>(QStringLiteral("StatusBar1"));
    if (status->panelText(0) == QLatin1String(kExportDoneText)) {
        const QString refused = refusedRunLine(window.sheet());
        result.exportOut = kName.toUtf8() + ": "
            + (refused.isEmpty() ? status->panelText(1) : refused).toUtf8() + '\n';
    }
    result.files = exportFiles(folder);
    return result;
}

// The program's modes without a window, which run on the core.
Result throughTheCore(const QString &folder, const QByteArray &circuit)
{
    Result result;
    prepareFolder(folder, circuit);
    const Outcome exported
        = RunWithoutDisplay(kProgram, {QStringLiteral("--export"), kName}, folder);
    result.exportOut = exported.out;
    result.exportErr = exported.err;
    result.exportStatus = exported.status;
    result.files = exportFiles(folder);
    for (const char *format : kPictures) {
        const QString output = QStringLiteral("p.") + QLatin1String(format);
        const Outcome drawn = RunWithoutDisplay(
            kProgram, {QStringLiteral("--picture"), kName, QStringLiteral("--output"), output},
            folder);
        // Every format says the same.
        if (result.pictures.isEmpty()) {
            result.pictureErr = drawn.err;
            result.pictureStatus = drawn.status;
        } else if (drawn.err != result.pictureErr || drawn.status != result.pictureStatus) {
            result.pictureErr = "another message for " + output.toUtf8() + ": " + drawn.err;
        }
        result.pictures << fileOrNothing(QDir(folder).filePath(output));
    }
    return result;
}

QByteArray circuitOfLines(const QList<QByteArray> &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

} // namespace

class TestDifferential : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheWindow_data();
    void sameAsTheWindow();
};

void TestDifferential::sameAsTheWindow_data()
{
    QTest::addColumn<QByteArray>("circuit");

    for (const QString &seeds :
         {QStringLiteral("fuzz/corpus/circuitfile"), QStringLiteral("fuzz/corpus/export"),
          QStringLiteral("fuzz/corpus/integertext")}) {
        const QDir dir(QDir(kSource).filePath(seeds));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!names.isEmpty(), qPrintable(seeds));
        for (const QString &name : names) {
            QTest::newRow(qPrintable(seeds.section(QLatin1Char('/'), -1) + QLatin1Char('/') + name))
                << ReadFileBytes(dir.filePath(name));
        }
    }
    const QDir pictures(QDir(kSource).filePath(QStringLiteral("tests/pictures")));
    for (const QString &name : pictures.entryList({QStringLiteral("*.orv")}, QDir::Files)) {
        QTest::newRow(qPrintable(QStringLiteral("pictures/") + name))
            << ReadFileBytes(pictures.filePath(name));
    }

    QTest::newRow("largest circuit") << LargestCircuitFile();
    QList<QByteArray> cut(kCircuitFileLines);
    cut[0] = "2";
    cut[1] = "2";
    cut[2] = QByteArray(kMaxTextLength + 5, 'x');
    cut[10] = QByteArray(kMaxTextLength + 1, '7');
    cut[11] = QByteArray(kMaxTextLength * 2, 'H');
    cut[100] = QByteArray(kMaxTextLength + 1, 'y'); // outside 2 x 2: reset, not told
    QTest::newRow("lines cut to a control") << circuitOfLines(cut);
    QList<QByteArray> refusedThenDefaults(kCircuitFileLines);
    refusedThenDefaults[0] = "3";
    refusedThenDefaults[1] = "2";
    refusedThenDefaults[4] = "|1>";
    refusedThenDefaults[10 + 2 * (2 * kColumns + 1)] = "$1F4"; // 500, the top row's second
    refusedThenDefaults[11] = "cn";
    QTest::newRow("a refused phase in hexadecimal, a gate in the wrong case")
        << circuitOfLines(refusedThenDefaults);
    QTest::newRow("code page's high bytes, CR alone")
        << QByteArray("1\r2\r\n\x80\xff\r\n\r\n\r\n\r\n\r\n\r\n\r\n\xe9\x9f\r\nCPh\r\n");
}

void TestDifferential::sameAsTheWindow()
{
    QFETCH(QByteArray, circuit);
    QTemporaryDir dir;
    const Result window = throughTheWindow(dir.filePath(QStringLiteral("window")), circuit);
    const Result core = throughTheCore(dir.filePath(QStringLiteral("core")), circuit);

    QCOMPARE(core.exportErr, window.exportErr);
    QCOMPARE(core.exportOut, window.exportOut);
    QCOMPARE(core.exportStatus, window.exportStatus);
    QCOMPARE(core.files, window.files);
    QCOMPARE(core.pictureErr, window.pictureErr);
    QCOMPARE(core.pictureStatus, window.pictureStatus);
    QCOMPARE(core.pictures.size(), window.pictures.size());
    for (qsizetype k = 0; k < core.pictures.size(); ++k) {
        QVERIFY2(core.pictures[k] == window.pictures[k], kPictures[k]);
    }
}

QTEST_MAIN(TestDifferential)
#include "tst_differential.moc"
