// The circuit's rules on the value alone: Qt Core, no application object
// with a GUI, no control. The dimensions and their errors, the verdict on a
// phase, the circuit file's lines both ways with the cut lines, and Run's
// plan: its files, fills, marks, stops and status texts.

#include "circuit/Circuit.h"
#include "circuit/CircuitLines.h"
#include "circuit/Run.h"
#include "filesystem/LineReader.h"
#include "support/CircuitFiles.h"
#include "support/CircuitRows.h"
#include "support/ErrorRaised.h"
#include "support/RunFills.h"
#include "support/TestFiles.h"
#include "text/Errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Rows = CircuitRows;

Circuit circuitOf(const QByteArray &qubits, const QByteArray &steps,
                  const QByteArrayList &states = {}, const Rows &rows = {})
{
    return CircuitOfRows(qubits, steps, states, rows);
}

// The plan's steps as one text each, so a table row shows them at a glance:
// phases "r,c:F" (fill), "A" (accept), "R" (refuse), "X" (fail); gates
// "r,c:item" with a "*" when filled.
QString phaseSteps(const RunPlan &plan)
{
    QStringList steps;
    for (const PhaseStep &step : plan.phases) {
        // Steps into the string by the action's number, so the letters must stand in the order of
        // the enum's values: 0 gives 'F'. A new or moved action needs this string changed with it.
        const char *action = "FARX" + int(step.action);
        steps
            << QStringLiteral("%1,%2:%3").arg(step.row).arg(step.column).arg(QLatin1Char(*action));
    }
    return steps.join(QLatin1Char(' '));
}

// "1,1:0*" means that cell (1, 1) got item 0 because its text named no gate. The order of the
// steps is kept, so a comparison also checks the order in which Run visits the cells.
QString gateSteps(const RunPlan &plan)
{
    QStringList steps;
    for (const GateChoice &choice : plan.gates) {
        steps << QStringLiteral("%1,%2:%3%4")
                     .arg(choice.row)
                     .arg(choice.column)
                     .arg(choice.item)
                     .arg(choice.filled ? QStringLiteral("*") : QString());
    }
    return steps.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds. The
// tests share no members, so each can run alone and in any order.
class TestCircuit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dimensions_data();
    void dimensions();
    void applyDimensionsResetsCellsOutside();
    void phaseVerdict_data();
    void phaseVerdict();
    void fileLinesBothWays();
    void fileBytesNeedIntegerCounts();
    void readsFileLines();
    void linesReadWholeAsInChunks_data();
    void linesReadWholeAsInChunks();
    void keptCutLines_data();
    void keptCutLines();
    void readAsOpenReads_data();
    void readAsOpenReads();
    void readAsOpenRaisesOnlyAFailedRead();
    void cutLinesText_data();
    void cutLinesText();
    void runPlan_data();
    void runPlan();
    void runPlanLeavesCellsOutsideAlone();
    void runFillsMakeTheNextRunQuiet();
};

void TestCircuit::dimensions_data()
{
    // "nothing" is what ErrorRaisedBy gives when no error was raised. In rows with an error the
    // two counts are 0 only to fill the columns; the test does not look at them.
    QTest::addColumn<QByteArray>("qubits");
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QString>("raised");
    QTest::addColumn<int>("readQubits");
    QTest::addColumn<int>("readSteps");

    const QString ok = QStringLiteral("nothing");
    QTest::newRow("3 x 4") << QByteArray("3") << QByteArray("4") << ok << 3 << 4;
    QTest::newRow("largest") << QByteArray("8") << QByteArray("16") << ok << 8 << 16;
    QTest::newRow("none") << QByteArray("0") << QByteArray("0") << ok << 0 << 0;
    // Leading spaces, a plus sign and hexadecimal with "$" or "0x" are accepted: "  +$8" is 8 and
    // "0x10" is 16, both still within their limits.
    QTest::newRow("as integers are read")
        << QByteArray("  +$8") << QByteArray("0x10") << ok << 8 << 16;
    QTest::newRow("nine qubits")
        << QByteArray("9") << QByteArray("1")
        << "RangeError: '9' is not a valid number of qubits: it must be 0 to 8" << 0 << 0;
    QTest::newRow("negative qubits")
        << QByteArray("-1") << QByteArray("1")
        << "RangeError: '-1' is not a valid number of qubits: it must be 0 to 8" << 0 << 0;
    QTest::newRow("seventeen steps")
        << QByteArray("1") << QByteArray("17")
        << "RangeError: '17' is not a valid number of steps: it must be 0 to 16" << 0 << 0;
    QTest::newRow("steps no integer")
        << QByteArray("1") << QByteArray("three")
        << "ConvertError: 'three' is not a valid integer value" << 0 << 0;
    // The qubit count is read first: its error is the one raised.
    QTest::newRow("both bad, qubits not an integer")
        << QByteArray("two") << QByteArray("x")
        << "ConvertError: 'two' is not a valid integer value" << 0 << 0;
    // "9" is an integer but too large, and its range error comes before "x" is looked at: the
    // qubit count is read and range-checked in full before the steps.
    QTest::newRow("both bad, qubits out of range")
        << QByteArray("9") << QByteArray("x")
        << "RangeError: '9' is not a valid number of qubits: it must be 0 to 8" << 0 << 0;
    QTest::newRow("empty") << QByteArray() << QByteArray("1")
                           << "ConvertError: '' is not a valid integer value" << 0 << 0;
}

void TestCircuit::dimensions()
{
    QFETCH(QByteArray, qubits);
    QFETCH(QByteArray, steps);
    QFETCH(QString, raised);
    QFETCH(int, readQubits);
    QFETCH(int, readSteps);

    const Circuit circuit = circuitOf(qubits, steps);
    Dimensions d;
    // When the call raises, the assignment to d never happens, so the counts are compared only in
    // rows that expect no error.
    QCOMPARE(ErrorRaisedBy([&] { d = CheckedDimensions(circuit); }), raised);
    if (raised == QLatin1String("nothing")) {
        QCOMPARE(d.qubits, readQubits);
        QCOMPARE(d.steps, readSteps);
    }
}

void TestCircuit::applyDimensionsResetsCellsOutside()
{
    // With 2 x 3, the "4:CN" at (0, 3) and the "8:H" at (2, 0) lie outside and must be reset,
    // while the odd texts inside, such as gate "x" or an empty phase, must stay as they are.
    Circuit circuit = circuitOf("2", "3", {"|1>", "x", "|0>"},
                                {{"1:H", "2:x", "3:", "4:CN"}, {"5:Cntr", ":", "7:Ft1"}, {"8:H"}});
    // An item already chosen outside must also be replaced, here 3 by 0.
    circuit.cell(7, 15).gateItem = 3;
    const Circuit before = circuit;

    CutToDimensions(circuit);

    for (int r = 0; r < kRows; ++r) {
        // States are compared for all rows: the "|0>" of row 2 stays although only two qubits are
        // used. The cut touches cells alone.
        QCOMPARE(circuit.states[std::size_t(r)], before.states[std::size_t(r)]);
        for (int c = 0; c < kColumns; ++c) {
            const CircuitCell &cell = circuit.cell(r, c);
            if (r < 2 && c < 3) {
                QCOMPARE(cell.phase, before.cell(r, c).phase);
                QCOMPARE(cell.gate, before.cell(r, c).gate);
                QCOMPARE(cell.gateItem, -1);
            } else {
                QCOMPARE(cell.phase, QByteArray());
                QCOMPARE(cell.gate, QByteArray("I"));
                QCOMPARE(cell.gateItem, 0);
            }
        }
    }

    // Seventeen steps are refused before any cell is reset, so (0, 3) still holds "H". A caller
    // that catches the error has its circuit unchanged.
    Circuit unreadable = circuitOf("2", "17", {}, {{"1:H", "2:H", "3:H", "4:H"}});
    QVERIFY(ErrorRaisedBy([&] {
                CutToDimensions(unreadable);
            }).startsWith(QLatin1String("RangeError")));
    QCOMPARE(unreadable.cell(0, 3).gate, QByteArray("H"));
}

void TestCircuit::phaseVerdict_data()
{
    QTest::addColumn<QByteArray>("phase");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message");

    // The kinds travel as int, so the enum needs no registration with Qt's meta-type system to be
    // a column.
    const int empty = int(PhaseVerdict::Kind::Empty);
    const int inRange = int(PhaseVerdict::Kind::InRange);
    const int outOfRange = int(PhaseVerdict::Kind::OutOfRange);
    const int notInteger = int(PhaseVerdict::Kind::NotInteger);
    const QString range = QStringLiteral("Must Be Number Between -360 and 360!");
    const auto invalid = [](const char *text) {
        return QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text));
    };

    QTest::newRow("empty") << QByteArray() << empty << 0 << QString();
    QTest::newRow("0") << QByteArray("0") << inRange << 0 << QString();
    QTest::newRow("360") << QByteArray("360") << inRange << 360 << QString();
    QTest::newRow("-360") << QByteArray("-360") << inRange << -360 << QString();
    QTest::newRow("+45") << QByteArray("+45") << inRange << 45 << QString();
    // Hexadecimal is read before the range is judged: $168 is 256 + 96 + 8 = 360, the last value
    // allowed, and $169 below is 361, the first one refused.
    QTest::newRow("$168 is 360") << QByteArray("$168") << inRange << 360 << QString();
    QTest::newRow("leading spaces") << QByteArray("   -7") << inRange << -7 << QString();
    // Eight hexadecimal digits fill all 32 bits and are read as a signed number, so this is -1 and
    // in range instead of a huge value.
    QTest::newRow("$FFFFFFFF is -1") << QByteArray("$FFFFFFFF") << inRange << -1 << QString();
    QTest::newRow("361") << QByteArray("361") << outOfRange << 361 << range;
    QTest::newRow("-361") << QByteArray("-361") << outOfRange << -361 << range;
    QTest::newRow("$169 is 361") << QByteArray("$169") << outOfRange << 361 << range;
    QTest::newRow("largest integer")
        << QByteArray("2147483647") << outOfRange << 2147483647 << range;
    // Spaces are skipped before a number but not after it: "   -7" is -7, while "45 " is no
    // integer. The message quotes the text with its space.
    QTest::newRow("trailing space") << QByteArray("45 ") << notInteger << 0 << invalid("45 ");
    QTest::newRow("letters") << QByteArray("abc") << notInteger << 0 << invalid("abc");
    QTest::newRow("a space alone") << QByteArray(" ") << notInteger << 0 << invalid(" ");
    QTest::newRow("leading spaces, then no integer: named whole")
        << QByteArray("  4x") << notInteger << 0 << invalid("  4x");
    // One more than 2147483647 no longer fits, so the verdict is NotInteger with the conversion
    // message, not OutOfRange with the range message.
    QTest::newRow("past 32 bits") << QByteArray("2147483648") << notInteger << 0
                                  << invalid("2147483648");
    // The message quotes the text in the code page: 0xE9 is e acute.
    QTest::newRow("code page byte") << QByteArray("\xE9") << notInteger << 0
                                    << QStringLiteral("'\u00E9' is not a valid integer value");
}

void TestCircuit::phaseVerdict()
{
    QFETCH(QByteArray, phase);
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(QString, message);

    const PhaseVerdict verdict = JudgePhase(phase);
    QCOMPARE(int(verdict.kind), kind);
    // The value has a meaning only when an integer was read; for the other two kinds it is not
    // compared.
    if (verdict.kind == PhaseVerdict::Kind::InRange
        || verdict.kind == PhaseVerdict::Kind::OutOfRange)
        QCOMPARE(verdict.value, value);
    QCOMPARE(verdict.message, message);
}

void TestCircuit::fileLinesBothWays()
{
    // The counts are given in forms that saving rewrites, "+2" as 2 and " $3" as 3, next to texts
    // that must come through untouched, a byte outside ASCII and a hexadecimal phase among them.
    Circuit circuit = circuitOf("+2", " $3", {"|1>", "\xE9t\xE9", "", "NoP"},
                                {{"45:H", ":h", "x:"}, {"$10:Cntr"}});
    circuit.cell(7, 15).phase = "last";
    circuit.cell(7, 15).gate = "Ft2";

    const QByteArray bytes = CircuitAsFileBytes(circuit);
    const QByteArrayList lines = bytes.split('\n');
    // Every line ends in CR LF, so splitting at LF leaves one more, empty item after the last
    // line, and a CR at the end of each of the others.
    QCOMPARE(lines.size(), kCircuitFileLines + 1);
    QCOMPARE(lines.last(), QByteArray());
    for (qsizetype i = 0; i < kCircuitFileLines; ++i)
        QVERIFY2(lines[i].endsWith('\r'), QByteArray::number(i + 1).constData());
    // The counts as integers in plain decimal, every other text as it stands.
    QCOMPARE(lines[0], QByteArray("2\r"));
    QCOMPARE(lines[1], QByteArray("3\r"));
    QCOMPARE(lines[2], QByteArray("|1>\r"));
    QCOMPARE(lines[3], QByteArray("\xE9t\xE9\r"));
    QCOMPARE(lines[4], QByteArray("\r"));
    // Two counts and eight states come first, so the phase of cell (r, c) is at index 10 + 2 * (16
    // * r + c) and its gate follows. Cell (0, 1) has its gate at 13, (1, 0) its phase at 42, and
    // (7, 15) takes 264 and 265, the last two.
    QCOMPARE(lines[10], QByteArray("45\r"));
    QCOMPARE(lines[11], QByteArray("H\r"));
    QCOMPARE(lines[13], QByteArray("h\r"));
    QCOMPARE(lines[14], QByteArray("x\r"));
    QCOMPARE(lines[10 + 2 * 16], QByteArray("$10\r"));
    QCOMPARE(lines[11 + 2 * 16], QByteArray("Cntr\r"));
    QCOMPARE(lines[264], QByteArray("last\r"));
    QCOMPARE(lines[265], QByteArray("Ft2\r"));

    // Read back: the same texts, the counts as written.
    QByteArrayList read;
    // Takes off the CR that the split at LF left on each line.
    for (qsizetype i = 0; i < kCircuitFileLines; ++i)
        read << lines[i].chopped(1);
    const Circuit back = CircuitFromLines(read);
    QCOMPARE(back.qubitCount, QByteArray("2"));
    // The first two lines are left out because the counts have changed their form, from "+2" to
    // "2". Writing the circuit read back must then give the same bytes again.
    QCOMPARE(CircuitTextLines(back).mid(2), CircuitTextLines(circuit).mid(2));
    QCOMPARE(CircuitAsFileBytes(back), bytes);
    // Nothing chosen: a read circuit is texts only.
    QCOMPARE(back.cell(0, 0).gateItem, -1);
    QCOMPARE(back.stateItems[0], -1);

    // Missing lines read as empty.
    const Circuit shortFile = CircuitFromLines({"1", "1", "|0>"});
    QCOMPARE(shortFile.states[0], QByteArray("|0>"));
    QCOMPARE(shortFile.states[1], QByteArray());
    QCOMPARE(shortFile.cell(7, 15).gate, QByteArray());
}

void TestCircuit::fileBytesNeedIntegerCounts()
{
    // With both counts unreadable the qubits' error is the one raised; the steps' error shows only
    // once the qubits are an integer.
    QCOMPARE(ErrorRaisedBy([] { CircuitAsFileBytes(circuitOf("two", "x")); }),
             QStringLiteral("ConvertError: 'two' is not a valid integer value"));
    QCOMPARE(ErrorRaisedBy([] { CircuitAsFileBytes(circuitOf("2", "x")); }),
             QStringLiteral("ConvertError: 'x' is not a valid integer value"));
    // Not range-checked: what was saved can be opened and reported there.
    QVERIFY(CircuitAsFileBytes(circuitOf("99", "-1")).startsWith("99\r\n-1\r\n"));
}

void TestCircuit::readsFileLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.orv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray bytes = "1\r\n2\r\n" + QByteArray(kMaxTextLength + 5, 'a') + "\r\nb\n";
    for (int i = 5; i <= kCircuitFileLines + 3; ++i)
        bytes
            += i == 11 ? QByteArray(kMaxTextLength, 'c') + "\r\n" : QByteArray::number(i) + "\r\n";
    QVERIFY(file.write(bytes) == bytes.size());
    file.close();

    QList<int> cut;
    const QByteArrayList lines = ReadCircuitFileLines(path, &cut);
    QCOMPARE(lines.size(), kCircuitFileLines);
    QCOMPARE(lines[2], QByteArray(kMaxTextLength, 'a'));
    QCOMPARE(lines[3], QByteArray("b"));
    QCOMPARE(lines[10].size(), kMaxTextLength); // exactly what fits: not cut
    QCOMPARE(lines.last(), QByteArray::number(kCircuitFileLines));
    QCOMPARE(cut, QList<int> {3});

    // The same bytes in memory read to the same lines.
    QList<int> cutInMemory;
    QCOMPARE(ReadCircuitFileLines(bytes, &cutInMemory), lines);
    QCOMPARE(cutInMemory, cut);
}

void TestCircuit::linesReadWholeAsInChunks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // How many bytes of a line are kept at most; 100 is more than any line of the short rows has,
    // so nothing is cut there.
    QTest::addColumn<int>("keep");

    QTest::newRow("CR LF and LF") << QByteArray("ab\r\ncd\nef\r\n") << 100;
    QTest::newRow("no LF at the end") << QByteArray("ab\r\ncd") << 100;
    QTest::newRow("CRs inside and doubled") << QByteArray("a\rb\r\nc\r\r\n\r") << 100;
    QTest::newRow("empty lines") << QByteArray("\r\n\n\r\n x\r\n") << 100;
    // The size is given because a plain C string would end at the first NUL. The nine bytes
    // include the literal's own closing NUL, which makes a last line of one NUL byte with no LF
    // after it.
    QTest::newRow("NUL bytes") << QByteArray("a\0b\r\n\0\r\n", 9) << 100;
    // With four bytes kept, "abcd" fits exactly and "abcde" is one byte over, once with a line end
    // and once at the end of the data. The lines with a CR inside check that such a CR is counted
    // as text at the limit.
    QTest::newRow("cut, and exactly what fits")
        << QByteArray("abcd\r\nabcde\r\nabcd\rx\r\nab\rcd\r\nabcde") << 4;
    // Longer than one of the reader's chunks, whole and cut.
    const QByteArray longLine = QByteArray(300'000, 'x') + "\r\ny\r\n" + QByteArray(200'000, 'z');
    QTest::newRow("past a chunk") << longLine << 400'000;
    QTest::newRow("past a chunk, cut") << longLine << 1000;
}

// A file read whole shares one buffer among its lines; read in chunks, each
// line is copied out. Both, from a file or from bytes, give the same lines,
// each ending in a NUL, and a line changed changes no other.
void TestCircuit::linesReadWholeAsInChunks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, keep);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.orv"));
    WriteFileBytes(path, bytes);
    const QByteArray given = bytes;

    struct Read
    {
        QByteArrayList lines;
        QList<bool> cut;
        // An empty and a null QByteArray compare equal, so a reader that gave one for the other
        // would pass the comparison of lines; this list tells them apart.
        QList<bool> null;
    };
    const auto readAll = [keep](LineReader &reader) {
        Read read;
        QByteArray line;
        bool cut = false;
        while (reader.readLine(line, keep, cut)) {
            read.lines << line;
            read.cut << cut;
            read.null << line.isNull();
        }
        reader.close();
        return read;
    };
    // Reading the bytes in chunks gives the expected result. The other three readers cover a file
    // read whole, a file in chunks and bytes read whole, the whole size being passed as the second
    // argument.
    LineReader inChunks(bytes);
    const Read expected = readAll(inChunks);
    const qsizetype whole = bytes.size();
    LineReader fileWhole(path, whole);
    LineReader fileInChunks(path);
    LineReader bytesWhole(bytes, whole);
    Read reads[] = {readAll(fileWhole), readAll(fileInChunks), readAll(bytesWhole)};
    for (Read &read : reads) {
        QCOMPARE(read.lines, expected.lines);
        QCOMPARE(read.cut, expected.cut);
        QCOMPARE(read.null, expected.null);
        // In a shared buffer the byte after a line would be its CR or LF, so the reader has to put
        // a NUL there for the line to serve as a C string.
        for (const QByteArray &line : std::as_const(read.lines))
            QCOMPARE(line.constData()[line.size()], '\0');
        const QByteArrayList before = read.lines;
        // Growing the first line past its end and then writing to its first byte would spoil the
        // next line if the change were made in the shared buffer. Both must go to a copy of the
        // line's own.
        read.lines.first().append("more");
        read.lines.first()[0] = '!';
        QCOMPARE(read.lines.mid(1), before.mid(1));
    }
    QCOMPARE(bytes, given); // its ends were marked in a copy
}

void TestCircuit::keptCutLines_data()
{
    QTest::addColumn<QByteArray>("qubits");
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QList<int>>("cut");
    QTest::addColumn<QList<int>>("kept");

    // Line 3 is qubit 0's state, 11 and 12 cell (0, 0), 13 and 14 cell (0, 1),
    // 43 cell (1, 0)'s phase.
    const QList<int> cut {1, 3, 10, 11, 12, 14, 43};
    QTest::newRow("1 x 1") << QByteArray("1") << QByteArray("1") << cut
                           << QList<int> {3, 10, 11, 12};
    QTest::newRow("2 x 2") << QByteArray("2") << QByteArray("2") << cut
                           << QList<int> {3, 10, 11, 12, 14, 43};
    QTest::newRow("none") << QByteArray("0") << QByteArray("0") << cut << QList<int> {3, 10};
}

void TestCircuit::keptCutLines()
{
    QFETCH(QByteArray, qubits);
    QFETCH(QByteArray, steps);
    QFETCH(QList<int>, cut);
    QFETCH(QList<int>, kept);

    QByteArrayList lines = CircuitTextLines(circuitOf(qubits, steps));
    for (int number : cut) {
        // Line numbers start at 1, list indexes at 0. The replaced lines get the greatest length,
        // as a line that was cut has.
        if (number > 2) // a cut count is read as it is, and never named
            lines[number - 1] = QByteArray(kMaxTextLength, '1');
    }
    Circuit circuit = CircuitFromLines(lines);
    // Must come before KeptCutLines, which is given the circuit with the cells outside already
    // reset.
    CutToDimensions(circuit);
    QCOMPARE(KeptCutLines(circuit, cut), kept);
}

void TestCircuit::readAsOpenReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QList<int>>("kept");

    const QByteArray longText(kMaxTextLength + 9, 'L');
    QByteArrayList lines = CircuitTextLines(circuitOf("2", "3", {"|1>"}, {{"45:H", "7:x"}}));
    lines[10] = longText; // cell (0, 0)'s phase: kept
    lines[99] = longText; // outside 2 x 3: reset, not told
    lines[2] = longText; // qubit 0's state
    const auto fileOf = [](QByteArrayList lines) { return lines.join("\r\n") + "\r\n"; };
    QTest::newRow("opens, cut lines kept and reset")
        << fileOf(lines) << "nothing" << QList<int> {3, 11};
    // The same long lines are in this file, but a refused reading reports no kept cut lines.
    QByteArrayList noInteger = lines;
    noInteger[0] = "two";
    QTest::newRow("qubits no integer: refused after the texts")
        << fileOf(noInteger) << "ConvertError: 'two' is not a valid integer value" << QList<int> {};
    QByteArrayList tooMany = lines;
    // Hexadecimal 11 is 17, one step too many; the message quotes the text as it stands in the
    // file, not the number.
    tooMany[1] = "$11";
    QTest::newRow("too many steps")
        << fileOf(tooMany) << "RangeError: '$11' is not a valid number of steps: it must be 0 to 16"
        << QList<int> {};
    // Missing lines read as empty texts, so an empty file is refused because of its qubit count,
    // like a file whose first line is empty.
    QTest::newRow("empty file") << QByteArray() << "ConvertError: '' is not a valid integer value"
                                << QList<int> {};
    // The last count has no line end and all other lines are missing, yet 1 x 0 is accepted.
    QTest::newRow("short file, counts only") << QByteArray("1\r\n0") << "nothing" << QList<int> {};
}

// Open's reading as one value: the texts as read, whatever the counts say;
// the refusal kept for the caller to raise once it has set them; the
// circuit cut to its dimensions and the cut lines it still holds.
void TestCircuit::readAsOpenReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    QFETCH(QList<int>, kept);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.orv"));
    WriteFileBytes(path, bytes);

    const OpenedCircuit fromFile = ReadOpenedCircuit(path);
    const OpenedCircuit inMemory = ReadOpenedCircuit(bytes);
    for (const OpenedCircuit *opened : {&fromFile, &inMemory}) {
        // Holds for refused files too: the texts are there in full even when the counts cannot be
        // used.
        QCOMPARE(CircuitTextLines(opened->texts), ReadCircuitFileLines(bytes));
        QCOMPARE(ErrorRaisedBy([opened] { opened->raiseRefusal(); }), refusal);
        QCOMPARE(opened->refused(), refusal != QLatin1String("nothing"));
        QCOMPARE(opened->keptCutLines, kept);
        // The circuit and its dimensions are compared only when the counts were accepted.
        if (opened->refused())
            continue;
        // Cuts a copy of the texts by hand, to compare with the circuit that the reading has
        // already cut.
        Circuit cut = opened->texts;
        const Dimensions dimensions = CutToDimensions(cut);
        QCOMPARE(CircuitTextLines(opened->circuit), CircuitTextLines(cut));
        // Column 15 is outside both accepted sizes, 2 x 3 and 1 x 0, so this cell was reset and
        // has item 0 chosen. CircuitTextLines gives texts alone and would not show that.
        QCOMPARE(opened->circuit.cell(1, 15).gateItem, 0);
        QCOMPARE(opened->dimensions.qubits, dimensions.qubits);
        QCOMPARE(opened->dimensions.steps, dimensions.steps);
        // Passing the dimensions already read must give the same bytes as letting the function
        // read the counts from the circuit's texts.
        QCOMPARE(CircuitAsFileBytes(opened->circuit, opened->dimensions),
                 CircuitAsFileBytes(opened->circuit));
    }
}

void TestCircuit::readAsOpenRaisesOnlyAFailedRead()
{
    QTemporaryDir dir;
    // A file that cannot be read raises at once from the call itself, whereas bad counts are held
    // back in the result until raiseRefusal.
    QCOMPARE(ErrorRaisedBy([&dir] { ReadOpenedCircuit(dir.filePath(QStringLiteral("none.orv"))); }),
             QStringLiteral("InOutError: File not found"));
}

void TestCircuit::cutLinesText_data()
{
    QTest::addColumn<QList<int>>("cut");
    QTest::addColumn<QString>("text");

    const QString text = QStringLiteral(
        "Lines of the file cut to the 32767 characters a field holds: %1. Saving writes the cut "
        "texts.");
    QTest::newRow("one") << QList<int> {11} << text.arg(QStringLiteral("11"));
    QTest::newRow("two") << QList<int> {3, 11} << text.arg(QStringLiteral("3 and 11"));
    QTest::newRow("five") << QList<int> {3, 4, 5, 6, 7}
                          << text.arg(QStringLiteral("3, 4, 5, 6 and 7"));
    // Only the first five numbers are listed; the other two, 8 and 266, are given as a count. The
    // text thus stays short however many lines were cut.
    QTest::newRow("seven") << QList<int> {3, 4, 5, 6, 7, 8, 266}
                           << text.arg(QStringLiteral("3, 4, 5, 6, 7 and 2 more"));
}

void TestCircuit::cutLinesText()
{
    QFETCH(QList<int>, cut);
    QFETCH(QString, text);
    QCOMPARE(CutLinesText(cut), text);
}

void TestCircuit::runPlan_data()
{
    QTest::addColumn<Circuit>("circuit");
    // In the order Run makes them: the counts, the register states, the phases and the gates. A
    // plan that stops early has fewer entries, and progress has one number for each file begun.
    QTest::addColumn<QByteArrayList>("files");
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QString>("registers");
    QTest::addColumn<QString>("phases");
    QTest::addColumn<QString>("gates");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("texts"); // phases, fills, done; "-" when unset

    const QStringList unset {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    const QString done = QStringLiteral("Export to text files done");

    // Rows come out from the top qubit down; "" is filled with "0", a text
    // that is no gate name ("h", "x", "") with "I".
    QTest::newRow("fills") << circuitOf("2", "3", {"|1>", "x"},
                                        {{"45:H", ":h", "-360:Ph"}, {"+7:Cntr", "$10:", ":x"}})
                           << QByteArrayList {"2 3", "NoP 1 ", "+7 $10 0 45 0 -360 ",
                                              "9 0 0 1 0 2 "}
                           << QList<int> {25, 25, 50, 50} << "1:0 0:2"
                           << "1,0:A 1,1:A 1,2:F 0,0:A 0,1:F 0,2:A"
                           << "1,0:3 1,1:0* 1,2:0* 0,0:1 0,1:0* 0,2:2" << false << QString()
                           << QStringList {QStringLiteral("2 EDB"),
                                           QStringLiteral("2 EDB and 3 CBB set to default"), done};
    QTest::newRow("no gate filled")
        << circuitOf("1", "2", {"|0>"}, {{":CN", "1:Ft2"}})
        << QByteArrayList {"1 2", "0 ", "0 1 ", "3 8 "} << QList<int> {25, 25, 50, 50} << "0:1"
        << "0,0:F 0,1:A"
        << "0,0:5 0,1:8" << false << QString()
        << QStringList {QStringLiteral("1 EDB"), QStringLiteral("No auto fill"), done};
    // The phase file stops before the refused phase; the gates still go out,
    // and the fills' text starts with " and".
    QTest::newRow("refused phase")
        << circuitOf("1", "3", {}, {{":I", "361:h", "abc:H"}})
        << QByteArrayList {"1 3", "NoP ", "0 ", "0 0 1 "} << QList<int> {25, 25, 0, 50} << "0:0"
        << "0,0:F 0,1:R"
        << "0,0:0 0,1:0* 0,2:1" << true << QString()
        << QStringList {QStringLiteral("-"), QStringLiteral(" and 1 CBB set to default"), done};
    QTest::newRow("refused phase, no gate filled")
        << circuitOf("1", "1", {}, {{"-361:H"}}) << QByteArrayList {"1 1", "NoP ", "", "1 "}
        << QList<int> {25, 25, 0, 50} << "0:0"
        << "0,0:R"
        << "0,0:1" << true << QString()
        << QStringList {QStringLiteral("-"), QStringLiteral("No auto fill"), done};
    // An unreadable phase ends Run: the cells before it are filled, the
    // phase file holds what came before it, the gates are not reached.
    QTest::newRow("phase no integer")
        << circuitOf("2", "2", {}, {{"1:H", "45 :h"}, {"4:CN", ":"}})
        << QByteArrayList {"2 2", "NoP NoP ", "4 0 1 "} << QList<int> {25, 25, 0} << "1:0 0:0"
        << "1,0:A 1,1:F 0,0:A 0,1:X" << QString() << false
        << "ConvertError: '45 ' is not a valid integer value" << unset;
    // The counts go out as typed before they are checked, so the first file exists even when its
    // counts are unusable.
    QTest::newRow("qubit count no integer")
        << circuitOf("two", "2") << QByteArrayList {"two 2"} << QList<int> {25} << QString()
        << QString() << QString() << false << "ConvertError: 'two' is not a valid integer value"
        << unset;
    QTest::newRow("nine qubits") << circuitOf("9", "x") << QByteArrayList {"9 x"} << QList<int> {25}
                                 << QString() << QString() << QString() << false
                                 << "RangeError: '9' is not a valid number of qubits: it must be "
                                    "0 to 8"
                                 << unset;
    // The step count is checked only after the registers: two files are complete, with row 1's
    // "|0>" written as 0 and row 0's "|1>" as 1, before the error ends the plan.
    QTest::newRow("seventeen steps")
        << circuitOf("2", "17", {"|1>", "|0>"}) << QByteArrayList {"2 17", "0 1 "}
        << QList<int> {25, 25} << "1:1 0:2" << QString() << QString() << false
        << "RangeError: '17' is not a valid number of steps: it must be 0 to 16" << unset;
    // Zero qubits is a valid size: all four files are made, three of them empty, and Run ends as
    // usual.
    QTest::newRow("no qubits") << circuitOf("0", "5") << QByteArrayList {"0 5", "", "", ""}
                               << QList<int> {25, 25, 50, 50} << QString() << QString() << QString()
                               << false << QString()
                               << QStringList {QStringLiteral("0 EDB"),
                                               QStringLiteral("No auto fill"), done};
}

void TestCircuit::runPlan()
{
    QFETCH(Circuit, circuit);
    QFETCH(QByteArrayList, files);
    QFETCH(QList<int>, progress);
    QFETCH(QString, registers);
    QFETCH(QString, phases);
    QFETCH(QString, gates);
    QFETCH(bool, refused);
    QFETCH(QString, failure);
    QFETCH(QStringList, texts);

    const RunPlan plan = PlanRun(circuit);

    QCOMPARE(plan.files, files);
    QCOMPARE(plan.progress, progress);
    QStringList chosen;
    for (const RegisterChoice &choice : plan.registers)
        chosen << QStringLiteral("%1:%2").arg(choice.row).arg(choice.item);
    QCOMPARE(chosen.join(QLatin1Char(' ')), registers);
    QCOMPARE(phaseSteps(plan), phases);
    QCOMPARE(gateSteps(plan), gates);
    QCOMPARE(plan.phaseRefused, refused);
    QString raised;
    // The plan carries its failure as a value instead of raising it. It is raised here to compare
    // type and message at once; a plan without one leaves the text empty.
    if (plan.failure)
        raised = ErrorRaisedBy([&] { RaiseRunFailure(*plan.failure); });
    QCOMPARE(raised, failure);
    const auto shown
        = [](const std::optional<QString> &text) { return text.value_or(QStringLiteral("-")); };
    // The extra parentheses keep the macro from taking the commas of the list as separators
    // between its arguments.
    QCOMPARE((QStringList {shown(plan.phasesText), shown(plan.fillsText), shown(plan.doneText)}),
             texts);
    // Counts the fills from the steps themselves, to hold the plan's own total to them.
    int filledPhases = 0;
    for (const PhaseStep &step : plan.phases)
        filledPhases += step.action == PhaseStep::Action::Fill;
    QCOMPARE(plan.filledPhases, filledPhases);
}

void TestCircuit::runPlanLeavesCellsOutsideAlone()
{
    // Every cell starts with a phase that is empty or no integer and a gate that is "h" or empty,
    // and each state has a trailing space. Were Run to read one outside 2 x 3, the plan would show
    // a fill, a failure or more steps.
    Circuit circuit;
    for (int r = 0; r < kRows; ++r) {
        circuit.states[std::size_t(r)] = "|0> ";
        for (int c = 0; c < kColumns; ++c)
            circuit.cell(r, c) = CircuitCell {(r + c) % 2 ? "abc" : "", (r + c) % 3 ? "h" : "", -1};
    }
    const Circuit inside
        = circuitOf("2", "3", {"|1>", "|0>"}, {{"1:H", "2:H", "3:H"}, {"4:CN", "5:CN", "6:CN"}});
    circuit.qubitCount = inside.qubitCount;
    circuit.stepCount = inside.stepCount;
    for (int r = 0; r < 2; ++r) {
        circuit.states[std::size_t(r)] = inside.states[std::size_t(r)];
        for (int c = 0; c < 3; ++c)
            circuit.cell(r, c) = inside.cell(r, c);
    }

    const RunPlan plan = PlanRun(circuit);
    // The valid 2 x 3 block alone is written, row 1 before row 0: phases 4 5 6 and then 1 2 3,
    // gates 3 for "CN" and then 1 for "H".
    QCOMPARE(plan.files, (QByteArrayList {"2 3", "0 1 ", "4 5 6 1 2 3 ", "3 3 3 1 1 1 "}));
    QCOMPARE(plan.fillsText, QStringLiteral("No auto fill"));
    QCOMPARE(plan.phases.size(), 6);
}

void TestCircuit::runFillsMakeTheNextRunQuiet()
{
    Circuit circuit = circuitOf("2", "2", {"x", "|1>"}, {{":h", "1:"}, {"2:CN", ":Cntr"}});
    const RunPlan first = PlanRun(circuit);
    ApplyRunFills(circuit, first);
    QCOMPARE(circuit.cell(0, 0).phase, QByteArray("0"));
    QCOMPARE(circuit.cell(0, 0).gate, QByteArray("I"));
    QCOMPARE(circuit.cell(0, 0).gateItem, 0);
    // Nothing was filled in this cell, but Run also chooses the item that matches a valid text:
    // "CN" is item 5, and the state "|1>" of row 1 is item 2.
    QCOMPARE(circuit.cell(1, 0).gateItem, 5);
    QCOMPARE(circuit.states[0], QByteArray("NoP"));
    QCOMPARE(circuit.stateItems[1], 2);

    const RunPlan second = PlanRun(circuit);
    // The first run wrote "0" for an empty phase and the code of "I" for an unknown gate. With
    // these texts now in the circuit the files come out the same, and there is nothing left to
    // fill or report.
    QCOMPARE(second.files, first.files);
    QCOMPARE(second.fillsText, QStringLiteral("No auto fill"));
    QCOMPARE(second.filledPhases, 0);
}

// The .moc file is included after this because the Q_OBJECT class is defined in a source file, not
// in a header.
QTEST_GUILESS_MAIN(TestCircuit)
#include "tst_circuit.moc"
