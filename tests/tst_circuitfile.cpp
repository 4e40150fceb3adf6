/*
 * Checks saving and loading of circuit files by driving a whole sheet of controls, with scripted
 * dialogs standing in for message boxes. Texts travel from the sheet to a file in a temporary
 * folder and back, and are compared with bytes built by hand. The failure tests run the operation
 * through RunCommand, then check the box shown, the file, the folder and the number of open
 * descriptors. When the process is root, the permission test starts this same program again as
 * another user; main tells that child by an environment variable and runs one operation instead of
 * the tests.
 */
#include "commands/RunCommand.h"
#include "files/CircuitFile.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "text/Errors.h"
#include "text/TextCodec.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kLineEnd("\r\n");

// Every line gets a line end, the last one included, so the number of CR LF pairs equals the
// number of lines. An empty list gives an empty file.
QByteArray fileOf(const QByteArrayList &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + kLineEnd;
    return bytes;
}

// Fills a short list with empty lines up to the fixed length of a circuit file, which is what the
// reader is expected to return for a short file. A longer list would be cut to that length.
QByteArrayList padded(QByteArrayList lines)
{
    lines.resize(kCircuitFileLines);
    return lines;
}

// Everything a folder holds, hidden files included: a failed save must not
// leave its temporary file behind.
QStringList folderEntries(const QString &folder)
{
    // Sorting by name lets two listings taken at different times be compared as whole lists.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Texts for lines 3 to 266 that catch a misplaced line, an altered text or a
// lost byte: off-list and lower-case names, spaces, leading zeros, and every
// byte above 127. Bytes, so the expected file is not made by the code under
// test.
QByteArrayList richTexts()
{
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    // These eight go to the registers, one for each row, and carry no tag. The loop below adds two
    // texts for each cell, so 8 + 2 * 128 = 264 texts come out, which with the two counts make 266
    // lines.
    QByteArrayList texts {"NoP", "|0>", "|1>", "nop", "", " |1>", "\xE9tat", "q7"};
    const QByteArrayList params {"", "-360", "abc", "03", "\x80\xE9", " 7", "+0x1F", high};
    const QByteArrayList gates {"H", "h", "cntr", "", "Ft2", "\xC9", "I ", "Zz"};
    // The cell number is appended so that neighbouring cells differ and a shifted line shows. Some
    // texts stay untagged to keep their exact form: as 9 and 8 share no factor, cells 0, 9, 18 and
    // so on to 63 use each parameter once as it stands, the empty one at 0 and the one with all
    // high bytes at 63. The step of 5 does the same for the gates within cells 0 to 35.
    for (int k = 0; k < kCells; ++k) {
        const QByteArray tag = QByteArray::number(k);
        texts << (k % 9 == 0 ? params[k % 8] : params[k % 8] + tag);
        texts << (k % 5 == 0 ? gates[k % 8] : gates[k % 8] + tag);
    }
    return texts;
}

// Takes the texts in file order without the two counts: first the registers, then parameter and
// gate of each cell in turn. The list must hold at least one text for each of these controls,
// because the index is not checked against its size.
void setTexts(CircuitSheet &sheet, const QByteArrayList &texts)
{
    qsizetype i = 0;
    for (Selector *reg : sheet.registers)
        reg->setEditText(TextCodec::decode(texts[i++]));
    for (SheetCell &cell : sheet.cells) {
        cell.param->setText(TextCodec::decode(texts[i++]));
        cell.gate->setEditText(TextCodec::decode(texts[i++]));
    }
}

QByteArrayList textsOf(const CircuitSheet &sheet)
{
    QByteArrayList texts;
    for (const Selector *reg : sheet.registers)
        texts << TextCodec::encode(reg->currentText());
    for (const SheetCell &cell : sheet.cells)
        texts << TextCodec::encode(cell.param->text())
              << TextCodec::encode(cell.gate->currentText());
    return texts;
}

// With false this asks whether every control is disabled, which is not the opposite of asking with
// true. On a sheet where only some controls are enabled both calls return false.
bool allCellsEnabled(const CircuitSheet &sheet, bool enabled)
{
    return std::all_of(sheet.cells.begin(), sheet.cells.end(), [enabled](const SheetCell &cell) {
        return cell.param->isEnabled() == enabled && cell.gate->isEnabled() == enabled;
    });
}

// As the Open command leaves the grid before it reads: every control shown,
// disabled and empty, every initial state "NoP".
bool isClearedForOpen(const CircuitSheet &sheet)
{
    // isHidden() reports whether the control itself was hidden, so the check also works when the
    // window around it is not on screen.
    for (const Selector *reg : sheet.registers) {
        if (reg->isHidden() || reg->currentText() != QStringLiteral("NoP"))
            return false;
    }
    for (const SheetCell &cell : sheet.cells) {
        if (cell.param->isHidden() || cell.gate->isHidden() || !cell.param->text().isEmpty()
            || !cell.gate->currentText().isEmpty())
            return false;
    }
    return allCellsEnabled(sheet, false);
}

// Lowers the largest file this process may write, so that a write fails
// half-way the way a full disk or an exhausted quota makes it fail.
class ScopedFileSizeLimit
{
public:
    // The limit holds for the whole process, so an object of this class should live only around
    // the one write that is meant to fail.
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of a signal
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays, because an unprivileged process
        // could not raise it again and the destructor could not restore the old state.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the old signal handling returns, so there is no moment in which
    // the low limit applies and exceeding it raises a signal with its former effect.
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    // Both fields keep the state found on construction, and the destructor puts that back rather
    // than some default.
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

// What a user whose permissions count sees. Run here when this process is
// unprivileged; as root (permissions ignored) it runs in a child process of
// this program as the user nobody.
const char kChildOperation[] = "CALVEX_TEST_OPERATION";
const char kChildPath[] = "CALVEX_TEST_PATH";

// Returns what the user would have seen, one entry for each box in the form "kind:text", such as
// "error:File access denied". A change in the number of open descriptors adds an entry of its own,
// so a leak also makes the comparison in permissionsAreHonoured fail. Any operation other than
// "save" is taken as a load.
QStringList runOperation(const QString &operation, const QString &path)
{
    SheetFixture fixture;
    fixture.setDimensions(QStringLiteral("1"), QStringLiteral("1"));
    ScriptedDialogs dialogs;
    // Counted after the window and the dialogs exist, so that descriptors they opened are not
    // blamed on the operation.
    const int descriptors = OpenDescriptorCount();
    RunCommand(&fixture.window, [&] {
        if (operation == QLatin1String("save")) {
            SaveCircuitFile(fixture.sheet, path, &fixture.window);
        } else {
            // The grid is cleared first because loading expects the state that the Open command
            // leaves.
            ClearSheetForOpen(fixture.sheet);
            LoadCircuitFile(fixture.sheet, path, &fixture.window);
        }
    });
    QStringList result;
    for (const ScriptedDialogs::Shown &box : dialogs.shown)
        result << box.kind + QLatin1Char(':') + box.text;
    if (OpenDescriptorCount() != descriptors)
        result << QStringLiteral("descriptor left open");
    return result;
}

// Exit codes of the child besides 0; setpriv itself uses 126 and 127 when it
// cannot start the program.
constexpr int kChildOutputFailed = 2;
// Kept apart from the other codes so that the parent can skip the test in this case instead of
// reporting a failure.
constexpr int kChildCannotReachFile = 3;

// The child's half of permissionsAreHonoured: it takes its orders from two environment variables
// and answers through standard output and the exit code. The entries are joined by line feeds, and
// the parent splits them at the same character, so a box text with a line feed in it would arrive
// as two entries.
int runChildOperation()
{
    // A folder the user cannot enter would fail for the wrong reason.
    const QString path = qEnvironmentVariable(kChildPath);
    if (!QFileInfo::exists(path))
        return kChildCannotReachFile;
    const QStringList result = runOperation(qEnvironmentVariable(kChildOperation), path);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return kChildOutputFailed;
    out.write(result.join(QLatin1Char('\n')).toUtf8());
    return 0;
}

} // namespace

// QTest::qExec finds the private slots through the meta-object and runs each with the rows that
// the slot of the same name plus "_data" supplies. A new test therefore has to be declared here as
// a slot. Because the class with Q_OBJECT is in a .cpp file, the generated .moc file has to be
// included at the end. Each test builds its own folder and its own sheets, so none relies on what
// an earlier one left.
class TestCircuitFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsEveryText();
    void savesCountsInDecimal_data();
    void savesCountsInDecimal();
    void readerRules_data();
    void readerRules();
    void loadCutsToStatedDimensions();
    void badCountsLeaveCellsDisabled_data();
    void badCountsLeaveCellsDisabled();
    void failedSaveKeepsEarlierFile_data();
    void failedSaveKeepsEarlierFile();
    void failedOpenLeavesGridCleared_data();
    void failedOpenLeavesGridCleared();
    void permissionsAreHonoured_data();
    void permissionsAreHonoured();
};

// Saves a sheet, loads the file into a second sheet and saves that again. The second file must
// equal the first byte for byte, so a text altered on the way in or out shows up even if the two
// directions would cancel each other in the controls.
void TestCircuitFile::roundTripKeepsEveryText()
{
    ScopedWorkingDirectory dir;
    ScriptedDialogs dialogs;
    const QByteArrayList texts = richTexts();
    const QString first = dir.filePath(QStringLiteral("first.orv"));
    const QString second = dir.filePath(QStringLiteral("second.orv"));

    SheetFixture saved;
    // The leading zero is deliberate: the file must hold "8", and so must the control after
    // loading.
    saved.setDimensions(QStringLiteral("08"), QStringLiteral("16"));
    setTexts(saved.sheet, texts);
    // The box comes only once the file is complete and closed.
    const int descriptors = OpenDescriptorCount();
    QByteArray bytesWhileBoxShows;
    // Starts at a count that cannot occur, so the comparison below also fails when no box was
    // shown.
    int descriptorsWhileBoxShows = -1;
    dialogs.onShow = [&](const ScriptedDialogs::Shown &) {
        bytesWhileBoxShows = ReadFileBytes(first);
        descriptorsWhileBoxShows = OpenDescriptorCount();
    };
    SaveCircuitFile(saved.sheet, first, &saved.window);
    // Detached before the load, whose own box would otherwise overwrite the two recorded values.
    dialogs.onShow = nullptr;

    const QByteArray expected = fileOf(QByteArrayList {"8", "16"} + texts);
    // Guards the test data itself: it holds only if there are 264 texts and none of them contains
    // a line end.
    QCOMPARE(expected.count(kLineEnd), kCircuitFileLines);
    QCOMPARE(ReadFileBytes(first), expected);
    QCOMPARE(bytesWhileBoxShows, expected);
    QCOMPARE(descriptorsWhileBoxShows, descriptors);
    QCOMPARE(dialogs.informations(),
             QStringList {QStringLiteral("File ") + first + QStringLiteral(" created")});

    SheetFixture loaded;
    ClearSheetForOpen(loaded.sheet);
    LoadCircuitFile(loaded.sheet, first, &loaded.window);
    QCOMPARE(loaded.sheet.qubitCount->currentText(), QStringLiteral("8"));
    QCOMPARE(loaded.sheet.stepCount->currentText(), QStringLiteral("16"));
    QCOMPARE(textsOf(loaded.sheet), texts);
    QVERIFY(allCellsEnabled(loaded.sheet, true));
    QCOMPARE(dialogs.informations().last(), QStringLiteral("Load  done"));

    SaveCircuitFile(loaded.sheet, second, &loaded.window);
    QCOMPARE(ReadFileBytes(second), expected);
    QCOMPARE(OpenDescriptorCount(), descriptors);
}

// Each row gives the two counts as typed and the lines expected for them. The accepted forms
// include hexadecimal with "$" or "0x", so "0x10" is written as 16, as well as leading spaces and
// a sign, so "  +2" becomes 2 and "-0" becomes 0.
void TestCircuitFile::savesCountsInDecimal_data()
{
    QTest::addColumn<QString>("qubits");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QByteArray>("line1");
    QTest::addColumn<QByteArray>("line2");

    QTest::newRow("leading zeros") << "03"
                                   << "004" << QByteArray("3") << QByteArray("4");
    QTest::newRow("hexadecimal") << "$8"
                                 << "0x10" << QByteArray("8") << QByteArray("16");
    QTest::newRow("spaces and signs") << "  +2"
                                      << "-0" << QByteArray("2") << QByteArray("0");
    // Range is checked where the counts are used, not here.
    QTest::newRow("outside the grid") << "99"
                                      << "-5" << QByteArray("99") << QByteArray("-5");
}

void TestCircuitFile::savesCountsInDecimal()
{
    QFETCH(QString, qubits);
    QFETCH(QString, steps);
    QFETCH(QByteArray, line1);
    QFETCH(QByteArray, line2);

    SheetFixture fixture;
    fixture.setDimensions(qubits, steps);
    // Splitting at the LF leaves the CR on each piece, which is why the comparisons add one.
    // value() yields an empty array for a missing line, so output that is too short fails the
    // comparison instead of stopping the program.
    const QByteArrayList lines = CircuitFileBytes(fixture.sheet).split('\n');
    QCOMPARE(lines.value(0), line1 + '\r');
    QCOMPARE(lines.value(1), line2 + '\r');
    // The texts typed stay as they were.
    QCOMPARE(fixture.sheet.qubitCount->currentText(), qubits);
}

// Column "bytes" is the raw file, "lines" the lines expected before padding with empty ones, and
// "cut" the numbers, counted from 1, of the lines that were too long. Together the rows state the
// rules: only LF ends a line, CR is dropped wherever it stands, and other bytes are kept.
void TestCircuitFile::readerRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QList<int>>("cut");

    QByteArrayList many;
    for (int i = 1; i <= 300; ++i)
        many << "L" + QByteArray::number(i);
    const QByteArray longLine(5 * 1024 * 1024, 'x');
    const QByteArray full(kMaxTextLength, 'f');
    // A line whose CR ends one read of the file and whose LF begins the next.
    const QByteArray crsToReadSize = QByteArray(100, 'y') + QByteArray(128 * 1024 - 101, '\r');

    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArrayList {"a", "b"}
                           << QList<int> {};
    QTest::newRow("bare LF") << QByteArray("a\nb\n") << QByteArrayList {"a", "b"} << QList<int> {};
    // Three CRs vanish here: the one between a and b, the one before c and the last byte. The one
    // before the LF goes as well, leaving "ab" and "c".
    QTest::newRow("lone CR inside a line")
        << QByteArray("a\rb\r\n\rc\r") << QByteArrayList {"ab", "c"} << QList<int> {};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArrayList {"a", "b"}
                              << QList<int> {};
    QTest::newRow("no line end on the last line")
        << QByteArray("a\r\nlast") << QByteArrayList {"a", "last"} << QList<int> {};
    QTest::newRow("empty file") << QByteArray() << QByteArrayList {} << QList<int> {};
    QTest::newRow("empty lines") << QByteArray("\r\n\n\r\nd") << QByteArrayList {"", "", "", "d"}
                                 << QList<int> {};
    QTest::newRow("short file") << QByteArray("5\r\n6\r\nNoP\r\n")
                                << QByteArrayList {"5", "6", "NoP"} << QList<int> {};
    // Of 300 lines the first 266 are kept, so "L266" is the last one.
    QTest::newRow("extra lines") << fileOf(many) << many.mid(0, kCircuitFileLines) << QList<int> {};
    // The lengths are given because a constructor that looks for the terminating zero would stop
    // at the first byte. Six bytes go in, and four remain without CR and LF.
    QTest::newRow("NUL and high bytes kept")
        << QByteArray("\0\xE9\x80\xFF\r\n", 6) << QByteArrayList {QByteArray("\0\xE9\x80\xFF", 4)}
        << QList<int> {};
    QTest::newRow("several-MB line kept to what a control holds")
        << longLine + "\r\nnext" << QByteArrayList {longLine.left(kMaxTextLength), "next"}
        << QList<int> {1};
    QTest::newRow("a control's fill, CRs not counted")
        << "a\r\n" + full + "\r\r\n" + full.left(10) + "\r" + full.mid(10) + "\n" + full + "g"
        << QByteArrayList {"a", full, full, full} << QList<int> {4};
    // The long line is number 267. It lies past the end of what is returned, so it must not appear
    // among the cut lines either.
    QTest::newRow("cut lines past the last one read are not named")
        << fileOf(many.mid(0, kCircuitFileLines)) + longLine << many.mid(0, kCircuitFileLines)
        << QList<int> {};
    // The prefix has 100 + 131072 - 101 = 131071 bytes. The next CR is thus the last byte of the
    // first 128 KiB and its LF the first byte after them. If the reader's block size changes, this
    // prefix has to follow it to keep testing the split.
    QTest::newRow("CR LF split between reads")
        << crsToReadSize + "\r\nz\r\n"
        << QByteArrayList {QByteArray(100, 'y'), "z"} << QList<int> {};
}

void TestCircuitFile::readerRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, lines);
    QFETCH(QList<int>, cut);

    ScopedWorkingDirectory dir;
    const QString path = dir.filePath(QStringLiteral("c.orv"));
    WriteFileBytes(path, bytes);
    const int descriptors = OpenDescriptorCount();
    QList<int> cutLines;
    const QByteArrayList read = ReadCircuitFileLines(path, &cutLines);
    QCOMPARE(OpenDescriptorCount(), descriptors);
    // The size is fixed whatever the file holds, so callers can index the result without asking
    // how long the file was. This check also has to precede the loop, which relies on it.
    QCOMPARE(read.size(), kCircuitFileLines);
    // Compared line by line, so a failure names the line and not 5 MB.
    const QByteArrayList expected = padded(lines);
    for (int i = 0; i < kCircuitFileLines; ++i) {
        QVERIFY2(read[i] == expected[i], qPrintable(QStringLiteral("line %1").arg(i + 1)));
    }
    QCOMPARE(cutLines, cut);
}

// The file is full, but states 2 qubits and 3 steps, so only 2 * 3 = 6 cells stay in use. The
// other cells must lose their texts from the file, while the registers of hidden rows keep theirs.
void TestCircuitFile::loadCutsToStatedDimensions()
{
    ScopedWorkingDirectory dir;
    ScriptedDialogs dialogs;
    QByteArrayList lines {"2", "3"};
    for (int r = 0; r < kRows; ++r)
        lines << "|1>";
    for (int k = 0; k < kCells; ++k)
        lines << "45"
              << "H";
    const QString path = dir.filePath(QStringLiteral("c.orv"));
    WriteFileBytes(path, fileOf(lines));

    SheetFixture fixture;
    ClearSheetForOpen(fixture.sheet);
    const int descriptors = OpenDescriptorCount();
    // Starts as true, so the check below fails as well when no box ever calls the hook.
    bool enabledWhileBoxShows = true;
    int descriptorsWhileBoxShows = -1;
    dialogs.onShow = [&](const ScriptedDialogs::Shown &) {
        // True as soon as a single control is enabled while the box is open.
        enabledWhileBoxShows = !allCellsEnabled(fixture.sheet, false);
        descriptorsWhileBoxShows = OpenDescriptorCount();
    };
    LoadCircuitFile(fixture.sheet, path, &fixture.window);

    QCOMPARE(dialogs.informations(), QStringList {QStringLiteral("Load  done")});
    QCOMPARE(descriptorsWhileBoxShows, descriptors);
    QVERIFY2(!enabledWhileBoxShows, "cells are enabled only after the box");
    QCOMPARE(fixture.sheet.qubitCount->currentText(), QStringLiteral("2"));
    QCOMPARE(fixture.sheet.stepCount->currentText(), QStringLiteral("3"));
    for (int r = 0; r < kRows; ++r) {
        QCOMPARE(!fixture.sheet.registers[std::size_t(r)]->isHidden(), r < 2);
        QCOMPARE(fixture.sheet.registers[std::size_t(r)]->currentText(), QStringLiteral("|1>"));
        for (int c = 0; c < kColumns; ++c) {
            const SheetCell &cell = fixture.sheet.cell(r, c);
            const bool inside = r < 2 && c < 3;
            QCOMPARE(!cell.param->isHidden(), inside);
            QCOMPARE(!cell.gate->isHidden(), inside);
            QCOMPARE(cell.param->text(), inside ? QStringLiteral("45") : QString());
            // Cells outside the stated size fall back to the gate "I" with an empty parameter,
            // although the file had "H" and "45" for them.
            QCOMPARE(cell.gate->currentText(), inside ? QStringLiteral("H") : QStringLiteral("I"));
        }
    }
    QVERIFY(allCellsEnabled(fixture.sheet, true)); // hidden ones too
}

void TestCircuitFile::badCountsLeaveCellsDisabled_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QString>("error");

    // Eight registers, the last of them "zz", then parameter "7" and gate "h" of the first cell.
    // The remaining lines are missing, so these rows also cover a short file.
    const QByteArrayList rest {"|1>", "|0>", "|1>", "NoP", "NoP", "NoP", "NoP", "zz", "7", "h"};
    QTest::newRow("qubits not an integer")
        << QByteArrayList {"three", "4"} + rest << "'three' is not a valid integer value";
    // A trailing space is refused, although savesCountsInDecimal shows that leading ones are
    // accepted.
    QTest::newRow("steps not an integer")
        << QByteArrayList {"3", "4 "} + rest << "'4 ' is not a valid integer value";
    QTest::newRow("both bad: the qubits are named")
        << QByteArrayList {"x", "y"} + rest << "'x' is not a valid integer value";
    QTest::newRow("empty file") << QByteArrayList {} << "'' is not a valid integer value";
    QTest::newRow("too many qubits") << QByteArrayList {"9", "4"} + rest
                                     << "'9' is not a valid number of qubits: it must be 0 to 8";
    QTest::newRow("negative steps") << QByteArrayList {"3", "-1"} + rest
                                    << "'-1' is not a valid number of steps: it must be 0 to 16";
    // Hexadecimal 11 is 17, one above the limit of 16. The message quotes the text as it stood in
    // the file, not the number.
    QTest::newRow("too many steps") << QByteArrayList {"3", "$11"} + rest
                                    << "'$11' is not a valid number of steps: it must be 0 to 16";
}

void TestCircuitFile::badCountsLeaveCellsDisabled()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QString, error);

    ScopedWorkingDirectory dir;
    ScriptedDialogs dialogs;
    const QString path = dir.filePath(QStringLiteral("c.orv"));
    WriteFileBytes(path, fileOf(lines));

    SheetFixture fixture;
    ClearSheetForOpen(fixture.sheet);
    const int descriptors = OpenDescriptorCount();
    QByteArrayList textsWhileBoxShows;
    dialogs.onShow = [&](const ScriptedDialogs::Shown &) {
        // Counts, registers and cells are strung together in file order, so the result lines up
        // with the padded lines of the file.
        textsWhileBoxShows
            = QByteArrayList {TextCodec::encode(fixture.sheet.qubitCount->currentText()),
                              TextCodec::encode(fixture.sheet.stepCount->currentText())}
            + textsOf(fixture.sheet);
    };
    RunCommand(&fixture.window, [&] { LoadCircuitFile(fixture.sheet, path, &fixture.window); });
    dialogs.onShow = nullptr;

    QCOMPARE(dialogs.errors(), QStringList {error});
    QVERIFY(dialogs.informations().isEmpty()); // no "Load  done"
    QCOMPARE(OpenDescriptorCount(), descriptors);
    // The texts stand when the refusal's box shows.
    QCOMPARE(textsWhileBoxShows, padded(lines));
    // Every text was set before the counts were read; nothing was hidden.
    QByteArrayList expected = padded(lines);
    // The order of these statements matters: each takeFirst() removes the count it compares, and
    // only after both does the list hold just the register and cell texts that textsOf returns.
    QCOMPARE(TextCodec::encode(fixture.sheet.qubitCount->currentText()), expected.takeFirst());
    QCOMPARE(TextCodec::encode(fixture.sheet.stepCount->currentText()), expected.takeFirst());
    QCOMPARE(textsOf(fixture.sheet), expected);
    QVERIFY(allCellsEnabled(fixture.sheet, false));
    for (const SheetCell &cell : fixture.sheet.cells)
        QVERIFY(!cell.param->isHidden() && !cell.gate->isHidden());

    // The file was let go: a save to it works at once.
    fixture.setDimensions(QStringLiteral("1"), QStringLiteral("1"));
    RunCommand(&fixture.window, [&] { SaveCircuitFile(fixture.sheet, path, &fixture.window); });
    // The one error is still that of the load. The save must not add a second.
    QCOMPARE(dialogs.errors().size(), 1);
    QCOMPARE(ReadFileBytes(path), CircuitFileBytes(fixture.sheet));
}

void TestCircuitFile::failedSaveKeepsEarlierFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");

    QTest::newRow("counts not integers") << "counts"
                                         << "'three' is not a valid integer value";
    QTest::newRow("folder does not exist") << "missing folder"
                                           << "Invalid filename";
    QTest::newRow("name of a folder") << "folder"
                                      << "File access denied";
    // 27 is EFBIG on Linux, the error a write gets at the size limit once the signal is ignored.
    QTest::newRow("write fails half-way") << "size limit"
                                          << "I/O error 27";
    // Only regular files are written: a device is refused before it is opened.
    QTest::newRow("device") << "/dev/full"
                            << "File access denied";
    QTest::newRow("link to a device") << "link"
                                      << "File access denied";
}

// The fault names select what is prepared before the save. "size limit" has no branch among the
// preparations, since it is applied only around the call itself.
void TestCircuitFile::failedSaveKeepsEarlierFile()
{
    QFETCH(QString, fault);
    QFETCH(QString, error);

    ScopedWorkingDirectory dir;
    ScriptedDialogs dialogs;
    SheetFixture fixture;
    fixture.setDimensions(QStringLiteral("8"), QStringLiteral("16"));
    setTexts(fixture.sheet, richTexts());

    // A complete earlier circuit, which a save into place would destroy.
    QString path = dir.filePath(QStringLiteral("circuit.orv"));
    const QByteArray earlier = fileOf(padded({"1", "1", "|0>"}));
    WriteFileBytes(path, earlier);
    if (fault == QLatin1String("counts")) {
        fixture.setDimensions(QStringLiteral("three"), QStringLiteral("16"));
    } else if (fault == QLatin1String("missing folder")) {
        path = dir.filePath(QStringLiteral("no such folder/circuit.orv"));
    } else if (fault == QLatin1String("folder")) {
        path = dir.filePath(QStringLiteral("folder.orv"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.orv")));
    } else if (fault == QLatin1String("/dev/full")) {
        path = fault;
    } else if (fault == QLatin1String("link")) {
        path = dir.filePath(QStringLiteral("full.orv"));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    }
    // Listed after the preparations, so the folder or link made for the row counts as already
    // there and only what the save adds or removes makes a difference.
    const QStringList entries = folderEntries(dir.path());
    const int descriptors = OpenDescriptorCount();
    {
        // The optional sets the limit for one row only, and the block ends it before anything else
        // is written, such as the test log. At least 266 line ends of two bytes are to be saved,
        // far more than the 100 bytes allowed, so this write must fail.
        std::optional<ScopedFileSizeLimit> limit;
        if (fault == QLatin1String("size limit"))
            limit.emplace(100);
        RunCommand(&fixture.window, [&] { SaveCircuitFile(fixture.sheet, path, &fixture.window); });
    }

    QCOMPARE(dialogs.errors(), QStringList {error});
    QVERIFY(dialogs.informations().isEmpty());
    QCOMPARE(OpenDescriptorCount(), descriptors);
    // Checks the original file by name, not by path, which points elsewhere in some rows.
    QCOMPARE(ReadFileBytes(dir.filePath(QStringLiteral("circuit.orv"))), earlier);
    QCOMPARE(folderEntries(dir.path()), entries);
    // The link must still be a link: replacing it with a regular file would leave the folder
    // listing unchanged.
    if (fault == QLatin1String("link"))
        QCOMPARE(QFileInfo(path).symLinkTarget(), QStringLiteral("/dev/full"));

    // Nothing is held: once the cause is gone, the same save succeeds.
    if (fault == QLatin1String("counts") || fault == QLatin1String("size limit")) {
        fixture.setDimensions(QStringLiteral("8"), QStringLiteral("16"));
        RunCommand(&fixture.window, [&] { SaveCircuitFile(fixture.sheet, path, &fixture.window); });
        QCOMPARE(dialogs.errors().size(), 1);
        QCOMPARE(ReadFileBytes(path), CircuitFileBytes(fixture.sheet));
        QCOMPARE(folderEntries(dir.path()), entries);
    }
}

void TestCircuitFile::failedOpenLeavesGridCleared_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing file") << "missing.orv"
                                  << "File not found";
    QTest::newRow("missing folder") << "no such folder/c.orv"
                                    << "Invalid filename";
    QTest::newRow("a folder") << "folder.orv"
                              << "File access denied";
    // On Linux this file can be opened, but reading at offset 0 asks for memory at address 0,
    // which is not mapped, and gives EIO, number 5. That reaches the failure after a successful
    // open.
    QTest::newRow("read fails after open") << "/proc/self/mem"
                                           << "I/O error 5";
}

void TestCircuitFile::failedOpenLeavesGridCleared()
{
    QFETCH(QString, name);
    QFETCH(QString, error);

    ScopedWorkingDirectory dir;
    ScriptedDialogs dialogs;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.orv")));
    // A name that is already absolute, such as the one under /proc, comes back unchanged, so one
    // expression serves every row.
    const QString path = QDir(dir.path()).absoluteFilePath(name);

    SheetFixture fixture;
    // The sheet is filled before it is cleared, otherwise the check for a cleared grid could pass
    // on a fresh sheet. The counts are expected to survive both the clearing and the failed load.
    fixture.setDimensions(QStringLiteral("5"), QStringLiteral("6"));
    setTexts(fixture.sheet, richTexts());
    ClearSheetForOpen(fixture.sheet);
    const int descriptors = OpenDescriptorCount();
    RunCommand(&fixture.window, [&] { LoadCircuitFile(fixture.sheet, path, &fixture.window); });

    QCOMPARE(dialogs.errors(), QStringList {error});
    QVERIFY(dialogs.informations().isEmpty());
    QCOMPARE(OpenDescriptorCount(), descriptors);
    QVERIFY(isClearedForOpen(fixture.sheet));
    QCOMPARE(fixture.sheet.qubitCount->currentText(), QStringLiteral("5"));
    QCOMPARE(fixture.sheet.stepCount->currentText(), QStringLiteral("6"));

    // Only this row names a place where a file can be created, so the sheet is saved there to show
    // that the failed load does not stand in the way.
    if (name == QLatin1String("missing.orv")) {
        RunCommand(&fixture.window, [&] { SaveCircuitFile(fixture.sheet, path, &fixture.window); });
        QCOMPARE(dialogs.errors().size(), 1);
        QCOMPARE(ReadFileBytes(path), CircuitFileBytes(fixture.sheet));
    }
}

void TestCircuitFile::permissionsAreHonoured_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");

    // The folder is writable, so only a check of the file itself keeps the
    // save from replacing it.
    QTest::newRow("save over a read-only file") << "save" << 0444 << "File access denied";
    QTest::newRow("open an unreadable file") << "load" << 0 << "File access denied";
}

void TestCircuitFile::permissionsAreHonoured()
{
    QFETCH(QString, operation);
    QFETCH(int, mode);
    QFETCH(QString, error);

    ScopedWorkingDirectory dir;
    const QString path = dir.filePath(QStringLiteral("locked.orv"));
    const QByteArray earlier = fileOf(padded({"1", "1", "|0>"}));
    WriteFileBytes(path, earlier);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    const QStringList entries = folderEntries(dir.path());

    QStringList shown;
    // The effective user decides, since that is the one the system checks permissions for. Without
    // privileges no child is needed.
    if (::geteuid() != 0) {
        shown = runOperation(operation, path);
    } else {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("Running as root, which ignores permissions, and setpriv is missing");
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        // The folder was opened to everybody just above, so the child can enter it and create
        // files there, and the mode of the file remains the only obstacle.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildOperation), operation);
        environment.insert(QString::fromLatin1(kChildPath), path);
        environment.insert(QStringLiteral("HOME"), dir.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(dir.path());
        // The program to start is this one, without arguments; the variables set above make its
        // main take the child's path. Dropping the supplementary groups matters because those of
        // root could otherwise still grant access.
        child.start(setpriv,
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(-1));
        if (child.exitCode() == 126 || child.exitCode() == 127
            || child.exitCode() == kChildCannotReachFile)
            QSKIP("Running as root, and the user nobody cannot reach this program or its "
                  "temporary folder");
        // A crash or any other code is a real failure. In that case the child's error output
        // becomes the message.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAllStandardError().constData());
        // A child that showed no box prints nothing, which splits into one empty entry and so
        // still differs from the expected error.
        shown = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    }

    // Comparing the whole list demands exactly one box and no entry about a descriptor.
    QCOMPARE(shown, QStringList {QStringLiteral("error:") + error});
    ::chmod(QFile::encodeName(path).constData(), 0644);
    // The mode was reset first, since a file with mode 0 could not be read back by an unprivileged
    // process.
    QCOMPARE(ReadFileBytes(path), earlier);
    QCOMPARE(folderEntries(dir.path()), entries);
}

// The application object comes first because both paths create widgets. The child must branch off
// before qExec, or it would run all the tests again and mix their log into the output that the
// parent compares.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildOperation))
        return runChildOperation();
    TestCircuitFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_circuitfile.moc"
