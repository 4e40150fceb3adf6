// A whole session on the real window, command after command as a user
// gives them: Accept, edit, Run, Save, New, Open, Run, Reset all, Exit.
// Every file it writes must be complete, byte for byte, with nothing else
// left beside them and nothing held open. The sanitizer build runs this too.

#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/CircuitFiles.h"
#include "support/FolderSnapshot.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

struct Cell
{
    int row;
    int column;
    QByteArray phase;
    QByteArray gate;
};

// A circuit file written out by hand: the counts, the initial states of
// qubits 0 and 1 ("NoP" for the rest), and the cells given; every other
// cell an empty phase and "I".
QByteArray circuitFile(const QByteArray &qubits, const QByteArray &steps, const QByteArray &state0,
                       const QByteArray &state1, const QList<Cell> &cells)
{
    Circuit circuit = BlankCircuit(qubits, steps);
    circuit.states[0] = state0;
    circuit.states[1] = state1;
    for (const Cell &cell : cells) {
        circuit.cell(cell.row, cell.column).phase = cell.phase;
        circuit.cell(cell.row, cell.column).gate = cell.gate;
    }
    return CircuitFileOf(circuit);
}

const QStringList kExportFiles {QStringLiteral("QuantLinstp.txt"), QStringLiteral("QuantReg.txt"),
                                QStringLiteral("QuantPhase.txt"), QStringLiteral("QuantGate.txt")};

} // namespace

class TestCommandSequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wholeSessionWritesCompleteFiles();
};

void TestCommandSequence::wholeSessionWritesCompleteFiles()
{
    ScopedWorkingDirectory dir;
    ScriptedDialogs dialogs;
    auto form = std::make_unique<MainWindow>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    CircuitSheet &sheet = form->sheet();
    StatusPanels *status = form->findChild<StatusPanels *>();
    const auto exported = [&dir] {
        QByteArrayList files;
        for (const QString &name : kExportFiles)
            files << ReadFileBytes(dir.filePath(name));
        return files;
    };
    // Rows from the top qubit down, columns left to right; "" filled with
    // "0", "h" and "X" defaulted to "I" (code 0).
    const QByteArrayList expectedExport {"2 3", "NoP 1 ", "45 0 -360 +7 $10 0 ", "1 2 3 0 9 0 "};

    // Accept, then edit as a user types.
    sheet.qubitCount->setEditText(QStringLiteral("2"));
    sheet.stepCount->setEditText(QStringLiteral("3"));
    form->ButtonAcceptClick();
    QCOMPARE(status->panelText(0), QStringLiteral(" 2 x 3"));
    sheet.registers[0]->setEditText(QStringLiteral("|1>"));
    const QList<Cell> typed {{0, 0, "+7", "h"}, {0, 1, "$10", "Cntr"}, {0, 2, "0", "X"},
                             {1, 0, "45", "H"}, {1, 1, "", "Ph"},      {1, 2, "-360", "CN"}};
    for (const Cell &cell : typed) {
        QTest::keyClicks(sheet.cell(cell.row, cell.column).param, QString::fromLatin1(cell.phase));
        sheet.cell(cell.row, cell.column).gate->setEditText(QString::fromLatin1(cell.gate));
    }

    form->RunClick();
    QCOMPARE(exported(), expectedExport);
    QCOMPARE(status->panelText(0), QStringLiteral("Export to text files done"));
    QCOMPARE(status->panelText(1), QStringLiteral("1 EDB and 2 CBB set to default"));

    // Save keeps what Run filled and normalised.
    const QString circuit = dir.filePath(QStringLiteral("circuit.orv"));
    const QByteArray saved = circuitFile("2", "3", "|1>", "NoP",
                                         {{0, 0, "+7", "I"},
                                          {0, 1, "$10", "Cntr"},
                                          {0, 2, "0", "I"},
                                          {1, 0, "45", "H"},
                                          {1, 1, "0", "Ph"},
                                          {1, 2, "-360", "CN"}});
    dialogs.nextFilePath = circuit;
    form->Save1Click();
    QCOMPARE(dialogs.informations(), QStringList {QStringLiteral("File %1 created").arg(circuit)});
    QCOMPARE(ReadFileBytes(circuit), saved);

    form->New1Click();
    QCOMPARE(sheet.qubitCount->currentText(), QStringLiteral("1"));
    QVERIFY(sheet.cell(1, 0).param->text().isEmpty());

    dialogs.nextFilePath = circuit;
    form->OpenClick();
    QCOMPARE(dialogs.informations().constLast(), QStringLiteral("Load  done"));
    QCOMPARE(sheet.cell(1, 2).param->text(), QStringLiteral("-360"));

    // Nothing left to fill: the same files again.
    form->RunClick();
    QCOMPARE(exported(), expectedExport);
    QCOMPARE(status->panelText(1), QStringLiteral("No auto fill"));

    form->Resetall1Click();
    QVERIFY(sheet.qubitCount->isEnabled());
    QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("ButtonExport"))->isEnabled());

    form->Exit1Click();
    QVERIFY(!form->isVisible());
    form.reset();

    QCOMPARE(dialogs.errors(), QStringList());
    QCOMPARE(ReadFileBytes(circuit), saved);
    QCOMPARE(exported(), expectedExport);
    // Nothing else: no temporary file, no stray export.
    QStringList names
        = QDir(dir.path())
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList expectedNames = kExportFiles;
    expectedNames << QStringLiteral("circuit.orv");
    names.sort();
    expectedNames.sort();
    QCOMPARE(names, expectedNames);
    QCOMPARE(OpenFilesUnder(dir.path()), QStringList());
}

QTEST_MAIN(TestCommandSequence)
#include "tst_commandsequence.moc"
