/*
 * Runs the export on a sheet filled by each case and checks the four text files it writes, the
 * texts and marks it leaves in the sheet, the status panels, the progress position and the boxes
 * shown. Before each case the files are filled with a known old text, so a file the Run never
 * reached can be told from one it rewrote. The files come in a fixed order, dimensions, registers,
 * phases, gates, and the position steps through 0, 25, 50, 100 and 150 as they are done, which
 * lets a failing case show how far the Run came. A text that is no integer raises an error and
 * ends the Run, while a phase outside -360 to 360 shows a box, ends the phase file early and still
 * lets the gates go out.
 */
#include "files/Export.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "support/SheetState.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <array>
#include <memory>

namespace {

// The order matters: filesDiffer pairs the expected bytes with these names by index, so each list
// of files in the data rows is dimensions, registers, phases, gates.
const std::array<const char *, 4> kFiles
    = {kDimensionsFile, kRegistersFile, kPhasesFile, kGatesFile};
// What every export file holds before a Run, so an untouched file shows.
const QByteArray kEarlier("old");
// A file whose contents a case leaves open.
const QByteArray kAny("<any>");
// Panel 0 gets this text at the end of a Run that raised no error, even if a phase was refused as
// out of range.
const QString kDone = QStringLiteral("Export to text files done");
const QString kOutOfRange = QStringLiteral("Must Be Number Between -360 and 360!");

// "a,b,c": one text per comma; an empty text is an empty list.
QStringList items(const char *text)
{
    const QString all = QString::fromUtf8(text);
    // Splitting an empty text would give a list with one empty item, which setUpSheet would type
    // into the first register. Empty items between commas are kept, so "a,,b" has three.
    return all.isEmpty() ? QStringList() : all.split(QLatin1Char(','));
}

// Rows of "phase:gate" cells, row 0 first, rows separated by '|'.
QList<QStringList> grid(const char *text)
{
    QList<QStringList> rows;
    const QString all = QString::fromUtf8(text);
    if (all.isEmpty())
        return rows;
    // The index in the result is the sheet's row: "1:H,2:Ph|4:CPh,5:CN" puts 1:H at row 0, step 0
    // and 5:CN at row 1, step 1. The files list the rows the other way round.
    for (const QString &row : all.split(QLatin1Char('|')))
        rows << row.split(QLatin1Char(','));
    return rows;
}

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each data row, not just each function, so no row
    // sees the sheet or files of the one before.
    void init();
    void cleanup();

    void writesTheFiles_data();
    void writesTheFiles();
    void phaseRange_data();
    void phaseRange();
    void progressAndFillCounts_data();
    void progressAndFillCounts();
    void secondRunFillsNothing();
    void marksAcrossRuns();
    void failedRun_data();
    void failedRun();
    void cellsOutsideAreLeftAlone();

private:
    void setUpSheet(const QString &qubits, const QString &steps, const QStringList &registers,
                    const QList<QStringList> &cells);
    // Which files do not hold the expected bytes; empty when all do.
    QString filesDiffer(const QList<QByteArray> &expected) const;
    // Runs and notes, each time the bar moves, its value, the position and
    // panel 1: the bar moves once after each file.
    QStringList runRecordingProgress();

    // The cases look for the exported files in this directory; RunExport itself is given controls
    // and no folder.
    std::unique_ptr<ScopedWorkingDirectory> m_directory;
    std::unique_ptr<SheetFixture> m_fixture;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestExport::init()
{
    // The directory is made first and given up last, so the sheet and the dialogs live entirely
    // within it.
    m_directory = std::make_unique<ScopedWorkingDirectory>();
    m_fixture = std::make_unique<SheetFixture>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    for (const char *name : kFiles)
        WriteFileBytes(m_directory->filePath(QLatin1String(name)), kEarlier);
}

void TestExport::cleanup()
{
    m_dialogs.reset();
    m_fixture.reset();
    m_directory.reset();
    // The check has to follow the resets, or the fixture's own widgets could still be there. A
    // top-level widget left over here would otherwise reach the next case.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Types the dimensions, then the given registers and rows. Fields not named keep what they hold,
// so a second call on the same sheet, as in failedRun, replaces just the part it lists. At most 8
// registers and 8 rows of 16 cells fit.
void TestExport::setUpSheet(const QString &qubits, const QString &steps,
                            const QStringList &registers, const QList<QStringList> &cells)
{
    m_fixture->setDimensions(qubits, steps);
    for (int r = 0; r < registers.size(); ++r) {
        // Typed over another item: only the text may decide.
        Selector *reg = m_fixture->sheet.registers[std::size_t(r)];
        reg->chooseItem(2);
        reg->setEditText(registers.at(r));
    }
    for (int r = 0; r < cells.size(); ++r)
        m_fixture->setRow(r, cells.at(r));
}

QString TestExport::filesDiffer(const QList<QByteArray> &expected) const
{
    // The differences are gathered rather than reported one at a time, so a failure names all
    // wrong files at once. With none, the joined text is empty and compares equal to QString().
    QStringList differences;
    for (std::size_t i = 0; i < kFiles.size(); ++i) {
        // The list needs one entry for each file, with kAny where the contents don't matter, since
        // at() must not go past its end.
        const QByteArray &want = expected.at(qsizetype(i));
        const QByteArray actual = ReadFileBytes(m_directory->filePath(QLatin1String(kFiles[i])));
        if (want != kAny && actual != want) {
            differences << QStringLiteral("%1 holds \"%2\", expected \"%3\"")
                               .arg(QLatin1String(kFiles[i]), QString::fromLatin1(actual),
                                    QString::fromLatin1(want));
        }
    }
    return differences.join(QLatin1String("; "));
}

QStringList TestExport::runRecordingProgress()
{
    QStringList moves;
    ProgressIndicator *progress = m_fixture->progress;
    StatusPanels *status = m_fixture->status;
    // valueChanged comes just when the shown value changes. The bar's value stops at 100 while the
    // position runs on to 150, so the last step of a full Run adds no entry.
    const auto connection = connect(progress, &QProgressBar::valueChanged, this, [&](int value) {
        // The reset at the start is not a file.
        if (value != 0) {
            moves << QStringLiteral("%1/%2 '%3'")
                         .arg(value)
                         .arg(progress->position())
                         .arg(status->panelText(1));
        }
    });
    RunExport(m_fixture->runControls());
    // The lambda holds a reference to the local list, so it must be cut off before this method
    // returns; a later move of the bar would write to a list that is gone.
    disconnect(connection);
    return moves;
}

// The texts before the Run, the bytes of each file, panel 1, and the texts after it. In cellsAfter
// a star stands before a text that the Run filled in and marked: "*0:H" is an empty phase that
// became 0 beside a gate left as typed.
void TestExport::writesTheFiles_data()
{
    QTest::addColumn<QString>("qubits");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("registers");
    QTest::addColumn<QList<QStringList>>("cells");
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<QString>("fillCounts");
    QTest::addColumn<QStringList>("registersAfter");
    QTest::addColumn<QList<QStringList>>("cellsAfter");

    // clang-format off
    QTest::newRow("two qubits, three steps")
        << "2" << "3" << items("|1>,NoP") << grid("1:H,2:Ph,3:Cntr|4:CPh,5:CN,6:CCN")
        << QList<QByteArray> {"2 3", "NoP 1 ", "4 5 6 1 2 3 ", "6 3 4 1 2 9 "}
        << "No auto fill" << items("|1>,NoP") << grid("1:H,2:Ph,3:Cntr|4:CPh,5:CN,6:CCN");

    // The smallest circuit with cells. Each value is followed by a space, the last one too, while
    // the dimensions have a space between them and none at the end.
    QTest::newRow("one qubit, one step")
        << "1" << "1" << items("|0>") << grid("-360:Ft2")
        << QList<QByteArray> {"1 1", "0 ", "-360 ", "8 "}
        << "No auto fill" << items("|0>") << grid("-360:Ft2");

    // Rows go out from the last to the first, steps from the first to the last: row 2 gives 20 21,
    // row 1 gives 10 11 and row 0 gives 0 1.
    QTest::newRow("highest qubit first")
        << "3" << "2" << items("|0>,|1>,NoP") << grid("0:I,1:H|10:Ph,11:CN|20:Ft1,21:Ft2")
        << QList<QByteArray> {"3 2", "NoP 1 0 ", "20 21 10 11 0 1 ", "5 8 2 3 0 1 "}
        << "No auto fill" << items("|0>,|1>,NoP") << grid("0:I,1:H|10:Ph,11:CN|20:Ft1,21:Ft2");

    // Cell (r, c) holds phase 20 r + c and gate name (r + c) mod 9 of the list.
    const QStringList names = items("I,H,Ph,Cntr,CPh,CN,CCN,Ft1,Ft2");
    const QStringList states = items("NoP,|0>,|1>");
    QStringList fullRegisters;
    QList<QStringList> fullCells;
    for (int r = 0; r < 8; ++r) {
        fullRegisters << states.at(r % 3);
        QStringList row;
        for (int c = 0; c < 16; ++c)
            row << QStringLiteral("%1:%2").arg(20 * r + c).arg(names.at((r + c) % 9));
        fullCells << row;
    }
    // Traced for row 7, which is written first: its phases start at 20 * 7 + 0 = 140, its first
    // gate is item 7 of the names, Ft1, written as 5, and its register is item 7 mod 3 = 1 of the
    // states, |0>, written as 0.
    QTest::newRow("8 x 16 full")
        << "8" << "16" << fullRegisters << fullCells
        << QList<QByteArray> {
               "8 16",
               "0 NoP 1 0 NoP 1 0 NoP ",
               "140 141 142 143 144 145 146 147 148 149 150 151 152 153 154 155 "
               "120 121 122 123 124 125 126 127 128 129 130 131 132 133 134 135 "
               "100 101 102 103 104 105 106 107 108 109 110 111 112 113 114 115 "
               "80 81 82 83 84 85 86 87 88 89 90 91 92 93 94 95 "
               "60 61 62 63 64 65 66 67 68 69 70 71 72 73 74 75 "
               "40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55 "
               "20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 "
               "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ",
               "5 8 0 1 2 9 6 3 4 5 8 0 1 2 9 6 "
               "4 5 8 0 1 2 9 6 3 4 5 8 0 1 2 9 "
               "3 4 5 8 0 1 2 9 6 3 4 5 8 0 1 2 "
               "6 3 4 5 8 0 1 2 9 6 3 4 5 8 0 1 "
               "9 6 3 4 5 8 0 1 2 9 6 3 4 5 8 0 "
               "2 9 6 3 4 5 8 0 1 2 9 6 3 4 5 8 "
               "1 2 9 6 3 4 5 8 0 1 2 9 6 3 4 5 "
               "0 1 2 9 6 3 4 5 8 0 1 2 9 6 3 4 ",
           }
        << "No auto fill" << fullRegisters << fullCells;

    // Files with nothing to hold must still be emptied; one that was skipped would hold the old
    // text.
    QTest::newRow("no qubits, no steps")
        << "0" << "0" << QStringList() << QList<QStringList>()
        << QList<QByteArray> {"0 0", "", "", ""}
        << "No auto fill" << QStringList() << QList<QStringList>();
    // The registers depend on the qubits alone, so they are written even though there are no
    // cells.
    QTest::newRow("qubits, no steps")
        << "2" << "0" << items("|1>,|0>") << QList<QStringList>()
        << QList<QByteArray> {"2 0", "0 1 ", "", ""}
        << "No auto fill" << items("|1>,|0>") << QList<QStringList>();
    // The register and the cell typed here lie outside a circuit without qubits and must not reach
    // the files.
    QTest::newRow("steps, no qubits")
        << "0" << "5" << items("|1>") << grid("1:H")
        << QList<QByteArray> {"0 5", "", "", ""}
        << "No auto fill" << QStringList() << QList<QStringList>();

    // The counts are read as 2 and 3, as the six cells show, but the file gets the typed texts
    // with their space and dollar sign.
    QTest::newRow("dimension texts as they stand")
        << " 2" << "$3" << QStringList() << grid("1:I,2:I,3:I|4:I,5:I,6:I")
        << QList<QByteArray> {" 2 $3", "NoP NoP ", "4 5 6 1 2 3 ", "0 0 0 0 0 0 "}
        << "No auto fill" << items("NoP,NoP") << grid("1:I,2:I,3:I|4:I,5:I,6:I");

    // The phases are read as integers for the range check and written as typed. $FFFFFFFF passes
    // because it reads as -1.
    QTest::newRow("phases as typed")
        << "1" << "7" << QStringList() << grid("  45:H,+45:H,$10:H,360:H,-360:H,-0:H,$FFFFFFFF:H")
        << QList<QByteArray> {"1 7", "NoP ", "  45 +45 $10 360 -360 -0 $FFFFFFFF ",
                              "1 1 1 1 1 1 1 "}
        << "No auto fill" << items("NoP")
        << grid("  45:H,+45:H,$10:H,360:H,-360:H,-0:H,$FFFFFFFF:H");

    // Names must match exactly, in case and spaces too. Six cells fail that, h, X, the empty one,
    // cntr, "I " and ph, which gives 6 CBB; all phases are present, so 0 EDB.
    QTest::newRow("gates not in the list become I")
        << "1" << "8" << QStringList() << grid("1:h,2:X,3:,4:Cntr,5:cntr,6:I ,7:ph,8:CCN")
        << QList<QByteArray> {"1 8", "NoP ", "1 2 3 4 5 6 7 8 ", "0 0 0 9 0 0 0 4 "}
        << "0 EDB and 6 CBB set to default" << items("NoP")
        << grid("1:*I,2:*I,3:*I,4:Cntr,5:*I,6:*I,7:*I,8:CCN");

    // Without a gate to fill, "No auto fill" replaces the phases' count.
    QTest::newRow("empty phases become 0")
        << "2" << "2" << QStringList() << grid(":H,5:H|-5:H,:H")
        << QList<QByteArray> {"2 2", "NoP NoP ", "-5 0 0 5 ", "1 1 1 1 "}
        << "No auto fill" << items("NoP,NoP") << grid("*0:H,5:H|-5:H,*0:H");

    // With nothing typed, each of the 2 * 2 cells gets both a phase and a gate, hence 4 and 4.
    QTest::newRow("fresh sheet after Accept")
        << "2" << "2" << QStringList() << QList<QStringList>()
        << QList<QByteArray> {"2 2", "NoP NoP ", "0 0 0 0 ", "0 0 0 0 "}
        << "4 EDB and 4 CBB set to default" << items("NoP,NoP") << grid("*0:*I,*0:*I|*0:*I,*0:*I");

    // Just the exact texts |0> and |1> count as states; a trailing space, a missing bracket or an
    // empty text becomes NoP. These changes are counted in neither number, so panel 1 still says
    // that nothing was filled.
    QTest::newRow("registers normalised")
        << "6" << "1" << items("|0> ,,|1>,|0>,nop,|1") << grid("0:I|0:I|0:I|0:I|0:I|0:I")
        << QList<QByteArray> {"6 1", "NoP NoP 0 1 NoP NoP ", "0 0 0 0 0 0 ", "0 0 0 0 0 0 "}
        << "No auto fill" << items("NoP,NoP,|1>,|0>,NoP,NoP") << grid("0:I|0:I|0:I|0:I|0:I|0:I");
    // clang-format on
}

void TestExport::writesTheFiles()
{
    QFETCH(QString, qubits);
    QFETCH(QString, steps);
    QFETCH(QStringList, registers);
    QFETCH(QList<QStringList>, cells);
    QFETCH(QList<QByteArray>, files);
    QFETCH(QString, fillCounts);
    QFETCH(QStringList, registersAfter);
    QFETCH(QList<QStringList>, cellsAfter);

    setUpSheet(qubits, steps, registers, cells);
    RunExport(m_fixture->runControls());

    QCOMPARE(filesDiffer(files), QString());
    QCOMPARE(m_fixture->status->panelText(0), kDone);
    QCOMPARE(m_fixture->status->panelText(1), fillCounts);
    QCOMPARE(m_dialogs->shown.size(), 0);
    // The position is the sum of the steps, 25 + 25 + 50 + 50, and the bar's value stops at its
    // end, 100.
    QCOMPARE(m_fixture->progress->position(), 150);
    QCOMPARE(m_fixture->progress->value(), 100);

    // The fills and normalisations stay in the sheet, items chosen to match.
    const CircuitSheet &sheet = m_fixture->sheet;
    for (int r = 0; r < registersAfter.size(); ++r) {
        const Selector *reg = sheet.registers[std::size_t(r)];
        QCOMPARE(reg->currentText(), registersAfter.at(r));
        QCOMPARE(reg->itemText(reg->currentIndex()), registersAfter.at(r));
    }
    for (int r = 0; r < cellsAfter.size(); ++r) {
        QCOMPARE(RowTexts(sheet, r, int(cellsAfter.at(r).size())), cellsAfter.at(r));
        for (int c = 0; c < cellsAfter.at(r).size(); ++c) {
            const Selector *gate = sheet.cell(r, c).gate;
            // The chosen item must agree with the text, or the selector would show one gate and
            // hold another as its current item.
            QCOMPARE(gate->itemText(gate->currentIndex()), gate->currentText());
        }
    }
}

// A phase that passes is followed by the 0 filled into the empty third cell. A refused one ends
// the file before itself, so "1 " is the first cell alone.
void TestExport::phaseRange_data()
{
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QByteArray>("phaseFile");

    // clang-format off
    QTest::newRow("360") << "360" << true << QByteArray("1 360 0 ");
    QTest::newRow("-360") << "-360" << true << QByteArray("1 -360 0 ");
    QTest::newRow("+360") << "+360" << true << QByteArray("1 +360 0 ");
    // $168 is 256 + 6 * 16 + 8 = 360, the last value allowed; $169 below is the first one beyond
    // it.
    QTest::newRow("$168 is 360") << "$168" << true << QByteArray("1 $168 0 ");
    QTest::newRow("-$168 is -360") << "-$168" << true << QByteArray("1 -$168 0 ");
    QTest::newRow("leading spaces") << "   -7" << true << QByteArray("1    -7 0 ");
    QTest::newRow("$FFFFFFFF is -1") << "$FFFFFFFF" << true << QByteArray("1 $FFFFFFFF 0 ");

    QTest::newRow("361") << "361" << false << QByteArray("1 ");
    QTest::newRow("-361") << "-361" << false << QByteArray("1 ");
    QTest::newRow("$169 is 361") << "$169" << false << QByteArray("1 ");
    QTest::newRow("spaces, -361") << "  -361" << false << QByteArray("1 ");
    QTest::newRow("largest integer") << "2147483647" << false << QByteArray("1 ");
    // This value has no positive counterpart in 32 bits, so a range check made on the absolute
    // value could go wrong here and nowhere else.
    QTest::newRow("smallest integer") << "-2147483648" << false << QByteArray("1 ");
    QTest::newRow("$80000000 is the smallest") << "$80000000" << false << QByteArray("1 ");
    // clang-format on
}

void TestExport::phaseRange()
{
    QFETCH(QString, phase);
    QFETCH(bool, passes);
    QFETCH(QByteArray, phaseFile);

    // The checked phase sits between a good one and an empty one; both it and
    // the empty one start fuchsia from an earlier Run.
    setUpSheet(QStringLiteral("1"), QStringLiteral("3"), QStringList(),
               {{QStringLiteral("1:H"), phase + QStringLiteral(":"), QStringLiteral(":Ph")}});
    const CircuitSheet &sheet = m_fixture->sheet;
    MarkRefusedPhase(sheet.cell(0, 1).param, true);
    MarkRefusedPhase(sheet.cell(0, 2).param, true);
    int positionAtBox = -1;
    // Notes how far the Run was when the box came up. The expected 50 means that dimensions and
    // registers were done and the phases not yet counted.
    m_dialogs->onShow
        = [&](const ScriptedDialogs::Shown &) { positionAtBox = m_fixture->progress->position(); };

    RunExport(m_fixture->runControls());

    // The gates are the same whether the phase passes or not: H is 1, the empty one becomes I, 0,
    // and Ph is 2.
    const QList<QByteArray> expected = {"1 3", "NoP ", phaseFile, "1 0 2 "};
    QCOMPARE(filesDiffer(expected), QString());
    QCOMPARE(sheet.cell(0, 1).param->text(), phase);
    QCOMPARE(m_fixture->status->panelText(0), kDone);
    // A phase out of range is told in an information box and raises nothing, unlike a phase that
    // is no integer.
    QCOMPARE(m_dialogs->errors(), QStringList());
    if (passes) {
        QCOMPARE(m_dialogs->informations(), QStringList());
        QVERIFY(!IsMarkedRefusedPhase(sheet.cell(0, 1).param));
        // Filled, and an empty field's mark is not the range check's.
        QCOMPARE(RowTexts(sheet, 0, 3),
                 QStringList({QStringLiteral("1:H"), phase + QStringLiteral(":*I"),
                              QStringLiteral("*0:Ph")}));
        QVERIFY(IsMarkedRefusedPhase(sheet.cell(0, 2).param));
        // One phase, in the third cell, and one gate, in the second.
        QCOMPARE(m_fixture->status->panelText(1), QStringLiteral("1 EDB and 1 CBB set to default"));
        QCOMPARE(m_fixture->progress->position(), 150);
    } else {
        QCOMPARE(m_dialogs->informations(), QStringList {kOutOfRange});
        QCOMPARE(positionAtBox, 50);
        QVERIFY(IsMarkedRefusedPhase(sheet.cell(0, 1).param));
        // The cells after it are not visited: not filled, mark kept.
        QCOMPARE(sheet.cell(0, 2).param->text(), QString());
        QVERIFY(!IsMarkedFilledByRun(sheet.cell(0, 2).param));
        QVERIFY(IsMarkedRefusedPhase(sheet.cell(0, 2).param));
        // The gates still go out; the phases' count never came.
        QCOMPARE(RowTexts(sheet, 0, 3),
                 QStringList({QStringLiteral("1:H"), phase + QStringLiteral(":*I"),
                              QStringLiteral(":Ph")}));
        // The text starts with " and" because the gates' count is added to what the phases left in
        // panel 1, here nothing.
        QCOMPARE(m_fixture->status->panelText(1), QStringLiteral(" and 1 CBB set to default"));
        // 25 + 25 for the first two files and 50 for the gates; the 50 of the phases is missing.
        QCOMPARE(m_fixture->progress->position(), 100);
    }
    QCOMPARE(m_fixture->progress->value(), 100);
}

// Each move reads value/position and then panel 1 in quotes. Both a full and a stopped Run show
// 100/100 as their third move, but in the full one it comes after the phases, with their count in
// the panel, and in the stopped one after the gates, with the panel still empty.
void TestExport::progressAndFillCounts_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("fillCounts");

    // clang-format off
    QTest::newRow("full run")
        << ":"
        << items("25/25 '',50/50 '',100/100 '1 EDB'") << 150 << "1 EDB and 1 CBB set to default";
    // The phases' count of 0 stands in the panel for a while and is replaced at the end, since no
    // gate was filled.
    QTest::newRow("full run, nothing filled")
        << "7:H"
        << items("25/25 '',50/50 '',100/100 '0 EDB'") << 150 << "No auto fill";
    // The phase file adds nothing, so the bar moves only three times.
    QTest::newRow("phases stopped")
        << "361:H"
        << items("25/25 '',50/50 '',100/100 ''") << 100 << "No auto fill";
    QTest::newRow("phases stopped, gate filled")
        << "-361:"
        << items("25/25 '',50/50 '',100/100 ''") << 100 << " and 1 CBB set to default";
    // clang-format on
}

void TestExport::progressAndFillCounts()
{
    QFETCH(QString, cell);
    QFETCH(QStringList, moves);
    QFETCH(int, position);
    QFETCH(QString, fillCounts);

    setUpSheet(QStringLiteral("1"), QStringLiteral("1"), QStringList(), {{cell}});
    // Panel 2 holds a text beforehand so that the last check shows the Run clearing it.
    m_fixture->status->setPanelText(2, QStringLiteral("earlier"));

    QCOMPARE(runRecordingProgress(), moves);
    QCOMPARE(m_fixture->progress->position(), position);
    QCOMPARE(m_fixture->progress->value(), 100);
    QCOMPARE(m_fixture->status->panelText(1), fillCounts);
    QCOMPARE(m_fixture->status->panelText(2), QString());
}

void TestExport::secondRunFillsNothing()
{
    setUpSheet(QStringLiteral("2"), QStringLiteral("3"), items("|0> "),
               grid(":h,5:X,:Ph|7:,8:CN,9:"));
    // The phases of cells 0 and 2 in row 0 are empty, giving 2. The gates h and X and the two
    // empty ones in row 1 become I, giving 4.
    QCOMPARE(runRecordingProgress(), items("25/25 '',50/50 '',100/100 '2 EDB'"));
    QCOMPARE(m_fixture->status->panelText(1), QStringLiteral("2 EDB and 4 CBB set to default"));
    const QList<QByteArray> files = {"2 3", "NoP NoP ", "7 8 9 0 5 0 ", "0 3 0 0 0 2 "};
    QCOMPARE(filesDiffer(files), QString());

    // The old text is put back, so equal files afterwards prove that the second Run wrote them
    // again.
    for (const char *name : kFiles)
        WriteFileBytes(m_directory->filePath(QLatin1String(name)), kEarlier);
    QCOMPARE(runRecordingProgress(), items("25/25 '',50/50 '',100/100 '0 EDB'"));
    QCOMPARE(m_fixture->status->panelText(1), QStringLiteral("No auto fill"));
    QCOMPARE(filesDiffer(files), QString());
    QCOMPARE(m_fixture->progress->position(), 150);
    // No stars are left: a Run clears the marks of the one before, and here nothing new was
    // filled.
    for (int r = 0; r < 2; ++r)
        QCOMPARE(RowTexts(m_fixture->sheet, r, 3), items(r == 0 ? "0:I,5:I,0:Ph" : "7:I,8:CN,9:I"));
}

void TestExport::marksAcrossRuns()
{
    const CircuitSheet &sheet = m_fixture->sheet;
    setUpSheet(QStringLiteral("1"), QStringLiteral("2"), QStringList(), grid("361:H,5:h"));
    // Bold left by an earlier Run on a cell outside the dimensions.
    MarkFilledByRun(sheet.cell(7, 15).param, true);
    MarkFilledByRun(sheet.cell(7, 15).gate, true);

    RunExport(m_fixture->runControls());
    QVERIFY(IsMarkedRefusedPhase(sheet.cell(0, 0).param));
    // The phase 5 was not visited after the refused 361, yet its gate h was replaced, as the gates
    // run through all cells.
    QCOMPARE(RowTexts(sheet, 0, 2), items("361:H,5:*I"));
    QVERIFY(!IsMarkedFilledByRun(sheet.cell(7, 15).param));
    QVERIFY(!IsMarkedFilledByRun(sheet.cell(7, 15).gate));

    // Emptied, it is filled and keeps its mark; the gate is now a name.
    sheet.cell(0, 0).param->clear();
    RunExport(m_fixture->runControls());
    // The refused mark changes only when a typed phase is checked. An empty one is filled with 0
    // without that check, so the mark outlasts this Run.
    QVERIFY(IsMarkedRefusedPhase(sheet.cell(0, 0).param));
    QCOMPARE(RowTexts(sheet, 0, 2), items("*0:H,5:I"));
    // A phase was filled, yet the text says otherwise: without a filled gate the phases' count is
    // overwritten.
    QCOMPARE(m_fixture->status->panelText(1), QStringLiteral("No auto fill"));

    // Now found in range: both marks go.
    RunExport(m_fixture->runControls());
    QVERIFY(!IsMarkedRefusedPhase(sheet.cell(0, 0).param));
    QCOMPARE(RowTexts(sheet, 0, 2), items("0:H,5:I"));
    // One box over three Runs, from the 361 of the first.
    QCOMPARE(m_dialogs->informations(), QStringList {kOutOfRange});
}

// The error column holds the full text when it has one entry, and parts that must all occur when
// it has more. The files, position and texts after the error show what was already done when it
// was raised.
void TestExport::failedRun_data()
{
    QTest::addColumn<QString>("qubits");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QList<QStringList>>("cells");
    // Names the export file that a folder takes the place of; empty when the error comes from the
    // texts instead.
    QTest::addColumn<QString>("unwritable");
    QTest::addColumn<QStringList>("error");
    QTest::addColumn<QList<QByteArray>>("files");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("registersAfter");
    QTest::addColumn<QList<QStringList>>("cellsAfter");

    // clang-format off
    const QList<QStringList> cells = grid("1:H,:h|4:CN,5:");
    const QByteArray old = kEarlier;
    const auto notInteger = [](const char *text) {
        return QStringList {QStringLiteral("ConvertError: '%1' is not a valid integer value")
                                .arg(QLatin1String(text))};
    };
    const auto outOfRange = [](const char *text, const char *limit) {
        return QStringList {QStringLiteral("RangeError: '%1'").arg(QLatin1String(text)),
                            QStringLiteral("0 to %1").arg(QLatin1String(limit))};
    };
    const QStringList asTyped = items("|0> ,|1>");
    const QList<QStringList> untouched = grid("1:H,:h|4:CN,5:");

    // The dimensions go out as typed before the qubit count is read, so "two 2" is in the file.
    // The registers file keeps its old text, so the count is read before that file is touched.
    QTest::newRow("qubit count not an integer")
        << "two" << "2" << cells << QString()
        << notInteger("two")
        << QList<QByteArray> {"two 2", old, old, old}
        << 25 << asTyped << untouched;
    // One above the sheet's 8 rows; going on would reach for a register that does not exist.
    QTest::newRow("nine qubits")
        << "9" << "2" << cells << QString()
        << outOfRange("9", "8")
        << QList<QByteArray> {"9 2", old, old, old}
        << 25 << asTyped << untouched;
    QTest::newRow("negative qubit count")
        << "-1" << "2" << cells << QString()
        << outOfRange("-1", "8")
        << QList<QByteArray> {"-1 2", old, old, old}
        << 25 << asTyped << untouched;
    // The step count is not read until the registers are done, so those are already written and
    // "|0> " has become NoP in the sheet.
    QTest::newRow("step count not an integer")
        << "2" << "three" << cells << QString()
        << notInteger("three")
        << QList<QByteArray> {"2 three", "1 NoP ", old, old}
        << 50 << items("NoP,|1>") << untouched;
    QTest::newRow("seventeen steps")
        << "2" << "17" << cells << QString()
        << outOfRange("17", "16")
        << QList<QByteArray> {"2 17", "1 NoP ", old, old}
        << 50 << items("NoP,|1>") << untouched;
    // The cells before it are checked and filled; the gates are not reached.
    QTest::newRow("phase with a trailing space")
        << "2" << "2" << grid("1:H,45 :h|4:CN,:") << QString()
        << notInteger("45 ")
        << QList<QByteArray> {"2 2", "1 NoP ", kAny, old}
        << 50 << items("NoP,|1>") << grid("1:H,45 :h|4:CN,*0:");
    // Row 1 is taken first, so its empty phase is filled with 0 before abc in row 0 raises the
    // error. The empty phase after abc stays empty, and no gate is looked at.
    QTest::newRow("phase not an integer")
        << "2" << "2" << grid("abc:H,:h|:CN,5:") << QString()
        << notInteger("abc")
        << QList<QByteArray> {"2 2", "1 NoP ", kAny, old}
        << 50 << items("NoP,|1>") << grid("abc:H,:h|*0:CN,5:");

    // A folder where a file should be cannot be created as a file.
    const QStringList denied = {QStringLiteral("InOutError: File access denied")};
    QTest::newRow("dimensions file unwritable")
        << "2" << "2" << cells << QStringLiteral("QuantLinstp.txt")
        << denied
        << QList<QByteArray> {kAny, old, old, old}
        << 0 << asTyped << untouched;
    // The register texts stay as typed, so the file is opened before any of them is normalised.
    QTest::newRow("registers file unwritable")
        << "2" << "2" << cells << QStringLiteral("QuantReg.txt")
        << denied
        << QList<QByteArray> {"2 2", kAny, old, old}
        << 25 << asTyped << untouched;
    QTest::newRow("phase file unwritable")
        << "2" << "2" << cells << QStringLiteral("QuantPhase.txt")
        << denied
        << QList<QByteArray> {"2 2", "1 NoP ", kAny, old}
        << 50 << items("NoP,|1>") << untouched;
    // The phases are complete by now, with the empty one filled as 0, while the gate h is still as
    // typed: the gates are replaced after their file has been opened.
    QTest::newRow("gate file unwritable")
        << "2" << "2" << cells << QStringLiteral("QuantGate.txt")
        << denied
        << QList<QByteArray> {"2 2", "1 NoP ", "4 5 1 0 ", kAny}
        << 100 << items("NoP,|1>") << grid("1:H,*0:h|4:CN,5:");
    // clang-format on
}

void TestExport::failedRun()
{
    QFETCH(QString, qubits);
    QFETCH(QString, steps);
    QFETCH(QList<QStringList>, cells);
    QFETCH(QString, unwritable);
    QFETCH(QStringList, error);
    QFETCH(QList<QByteArray>, files);
    QFETCH(int, position);
    QFETCH(QStringList, registersAfter);
    QFETCH(QList<QStringList>, cellsAfter);

    setUpSheet(qubits, steps, items("|0> ,|1>"), cells);
    if (!unwritable.isEmpty()) {
        // The old file has to go first, because a folder cannot be made under a name already in
        // use.
        QVERIFY(QFile::remove(m_directory->filePath(unwritable)));
        QVERIFY(QDir(m_directory->path()).mkdir(unwritable));
    }
    // Must still be there after the error, since the text for a finished Run is not set by one
    // that broke off.
    m_fixture->status->setPanelText(0, QStringLiteral("earlier"));
    // Taken before the Run and compared after it, so a file left open on the way out of an error
    // shows as one descriptor more.
    const int descriptors = OpenDescriptorCount();

    // Gives the error's kind and message as one text, or "nothing" if the call returned normally,
    // as the second Run below expects.
    const QString raised = ErrorRaisedBy([&] { RunExport(m_fixture->runControls()); });

    QCOMPARE(OpenDescriptorCount(), descriptors);
    if (error.size() == 1)
        QCOMPARE(raised, error.first());
    for (const QString &part : error)
        QVERIFY2(raised.contains(part), qPrintable(raised));
    QCOMPARE(filesDiffer(files), QString());
    QCOMPARE(m_fixture->progress->position(), position);
    QCOMPARE(m_fixture->status->panelText(0), QStringLiteral("earlier"));
    for (int r = 0; r < registersAfter.size(); ++r)
        QCOMPARE(m_fixture->sheet.registers[std::size_t(r)]->currentText(), registersAfter.at(r));
    for (int r = 0; r < cellsAfter.size(); ++r)
        QCOMPARE(RowTexts(m_fixture->sheet, r, 2), cellsAfter.at(r));

    // Nothing is left open or locked: a later Run rewrites every file.
    if (!unwritable.isEmpty())
        QVERIFY(QDir(m_directory->path()).rmdir(unwritable));
    // The same sheet goes on with a 1 x 1 circuit. The cells left from the failed Run now lie
    // outside it and must not disturb the new files.
    setUpSheet(QStringLiteral("1"), QStringLiteral("1"), items("|1>"), grid("-9:CN"));
    QCOMPARE(ErrorRaisedBy([&] { RunExport(m_fixture->runControls()); }),
             QStringLiteral("nothing"));
    const QList<QByteArray> expected = {"1 1", "1 ", "-9 ", "3 "};
    QCOMPARE(filesDiffer(expected), QString());
    QCOMPARE(m_fixture->status->panelText(0), kDone);
}

void TestExport::cellsOutsideAreLeftAlone()
{
    CircuitSheet &sheet = m_fixture->sheet;
    // Texts the export would refuse or fill, had it looked at them.
    for (int r = 0; r < 8; ++r) {
        sheet.registers[std::size_t(r)]->setEditText(QStringLiteral("|0> "));
        for (int c = 0; c < 16; ++c) {
            // Where r + c is odd the phase is no integer and would raise an error; where it is
            // even it is empty and would be filled and counted.
            sheet.cell(r, c).param->setText((r + c) % 2 ? QStringLiteral("abc") : QString());
            sheet.cell(r, c).gate->setEditText((r + c) % 3 ? QStringLiteral("h") : QString());
        }
    }
    // Row 2 is the first one below the circuit set up next, so a loop going one row too far would
    // meet this mark.
    MarkRefusedPhase(sheet.cell(2, 0).param, true);
    setUpSheet(QStringLiteral("2"), QStringLiteral("3"), items("|1>,|0>"),
               grid("1:H,2:H,3:H|4:CN,5:CN,6:CN"));
    // Taken after the circuit is typed and right before the Run, so a difference can come from the
    // Run alone.
    const QStringList outside = OutsideState(sheet, 2, 3);

    RunExport(m_fixture->runControls());

    QCOMPARE(m_dialogs->shown.size(), 0);
    const QList<QByteArray> expected = {"2 3", "0 1 ", "4 5 6 1 2 3 ", "3 3 3 1 1 1 "};
    QCOMPARE(filesDiffer(expected), QString());
    QCOMPARE(OutsideState(sheet, 2, 3), outside);
    QCOMPARE(m_fixture->status->panelText(1), QStringLiteral("No auto fill"));
}

// The fixture builds widgets, which need the QApplication that this macro creates.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
