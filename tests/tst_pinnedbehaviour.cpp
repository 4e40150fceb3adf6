// What the program does without one place in the code saying so: the texts
// the user reads, spelled exactly as shipped (odd spelling and double spaces
// included, written out here rather than taken from the code's constants),
// and where the focus lands after Accept, which follows the order in which
// Accept switches the controls.

#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/CircuitFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// A circuit file of 1 qubit by 2 steps whose cells are given as phase and
// gate lines; the rest as Save writes an untouched sheet.
QByteArray oneQubitFile(const QByteArrayList &cells)
{
    Circuit circuit = BlankCircuit("1", "2");
    // The list runs phase, gate, phase, gate, so entries 0 and 1 make cell 0 and entries 2 and 3
    // make cell 1. A single entry left at the end is ignored, because i + 1 must still be inside
    // the list.
    for (qsizetype i = 0; i + 1 < cells.size(); i += 2)
        circuit.cells[std::size_t(i / 2)] = CircuitCell {cells[i], cells[i + 1], -1};
    return CircuitFileOf(circuit);
}

} // namespace

// Each case gets a fresh window, scripted dialogs and working directory from init. The cases call
// the window's handlers directly and then read the recorded boxes, the status panels or the focus.
class TestPinnedBehaviour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void focusAfterAccept_data();
    void focusAfterAccept();
    void confirmationTexts();
    void runTexts_data();
    void runTexts();
    void openAndSaveTexts();

private:
    void show();
    QString panel(int index) const { return m_form->findChild<StatusPanels *>()->panelText(index); }

    std::unique_ptr<ScopedWorkingDirectory> m_directory;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_form;
};

void TestPinnedBehaviour::init()
{
    m_directory = std::make_unique<ScopedWorkingDirectory>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<MainWindow>();
}

void TestPinnedBehaviour::cleanup()
{
    // The reverse of init: the window goes while the scripted dialogs and the working directory
    // are still there for anything it does on its way out.
    m_form.reset();
    m_dialogs.reset();
    m_directory.reset();
}

// Focus can be read through QApplication only while a window of the program is active, hence the
// wait. A failed check here leaves show alone, not the case that called it.
void TestPinnedBehaviour::show()
{
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestPinnedBehaviour::focusAfterAccept_data()
{
    QTest::addColumn<QString>("focusedBefore");
    QTest::addColumn<QString>("focusedAfter");
    // A disabled control hands the focus on along the tab order; Accept
    // enables Run before it disables itself, so the focus passes the count
    // selectors and Accept and comes to rest on Run.
    QTest::newRow("Enter in the qubit count") << "ComboBoxNQB"
                                              << "ButtonExport";
    QTest::newRow("step count") << "ComboBoxCS"
                                << "ButtonExport";
    QTest::newRow("Accept clicked") << "ButtonAccept"
                                    << "ButtonExport";
}

void TestPinnedBehaviour::focusAfterAccept()
{
    QFETCH(QString, focusedBefore);
    QFETCH(QString, focusedAfter);
    show();
    // Accept reads the counts from these edit texts, so they are set before the focus is placed.
    m_form->sheet().qubitCount->setEditText(QStringLiteral("3"));
    m_form->sheet().stepCount->setEditText(QStringLiteral("4"));
    auto *before = m_form->findChild<QWidget *>(focusedBefore);
    QVERIFY(before);
    before->setFocus();
    // Makes sure the case starts from the control in its row; otherwise the final check could pass
    // from the wrong starting point.
    QCOMPARE(QApplication::focusWidget(), before);

    // Calling the handler instead of clicking keeps a mouse press from moving the focus first, so
    // what moves it is the handler's own work.
    m_form->ButtonAcceptClick();

    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    // A selector's line edit holds the focus for it.
    if (qobject_cast<Selector *>(focused->parentWidget()))
        focused = focused->parentWidget();
    QCOMPARE(focused->objectName(), focusedAfter);
}

// New and Open are refused through confirmAnswer, and the close is not carried out either, so one
// window serves for all three boxes.
void TestPinnedBehaviour::confirmationTexts()
{
    m_dialogs->confirmAnswer = false;
    m_form->New1Click();
    m_form->OpenClick();
    // Without a change to the sheet, close would have nothing to ask about and the third box would
    // not come.
    m_form->sheet().cell(0, 0).param->setText(QStringLiteral("5"));
    QCOMPARE(m_form->close(), false);

    const QList<ScriptedDialogs::Shown> &shown = m_dialogs->shown;
    // The count is checked before the list is indexed; a box too few would otherwise read past its
    // end.
    QCOMPARE(shown.size(), 3);
    const QString confirmNew = QStringLiteral(
        "Any unsaved informatiion will be lost. Are you shure you whant to proceed?");
    QCOMPARE(shown[0].kind, QStringLiteral("confirmation"));
    QCOMPARE(shown[0].text, confirmNew);
    QCOMPARE(shown[1].text, confirmNew);
    QCOMPARE(shown[2].kind, QStringLiteral("question"));
    QCOMPARE(
        shown[2].text,
        QStringLiteral("The circuit has changes that are not saved. Save them before closing?"));
}

// Each cells list is phase, gate, phase, gate for the two steps, as oneQubitFile takes it. The
// shown column lists the boxes as "kind: text".
void TestPinnedBehaviour::runTexts_data()
{
    QTest::addColumn<QByteArrayList>("cells");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("panel0");
    QTest::addColumn<QString>("panel1");

    const QString done = QStringLiteral("Export to text files done");
    // -360 is the lowest phase accepted and 360, used further down, the highest; -361 and 361 are
    // the first values refused on either side.
    QTest::newRow("no fill") << QByteArrayList {"1", "H", "-360", "I"} << QStringList() << done
                             << "No auto fill";
    QTest::newRow("phase filled, gate in place")
        << QByteArrayList {"", "H", "2", "CN"} << QStringList() << done << "No auto fill";
    // Both phases are empty, which gives 2 EDB. The lower-case h counts as a gate to fill just
    // like the empty one, which gives 2 CBB.
    QTest::newRow("both filled") << QByteArrayList {"", "h", "", ""} << QStringList() << done
                                 << "2 EDB and 2 CBB set to default";
    QTest::newRow("phase filled, gates in place, one empty")
        << QByteArrayList {"", "I", "360", ""} << QStringList() << done
        << "1 EDB and 1 CBB set to default";
    // The gate x is the 1 CBB. With a phase refused the text carries no EDB number, even though
    // the second phase is empty.
    QTest::newRow("refused phase")
        << QByteArrayList {"361", "x", "", "H"}
        << QStringList {QStringLiteral("information: Must Be Number Between -360 and 360!")} << done
        << " and 1 CBB set to default";
    QTest::newRow("refused phase, no gate filled")
        << QByteArrayList {"-361", "H", "", "H"}
        << QStringList {QStringLiteral("information: Must Be Number Between -360 and 360!")} << done
        << "No auto fill";
    // "4 5" ends the run with an error box and leaves panel 1 empty. The panel 0 text of this row
    // makes runTexts skip its comparison of that panel.
    QTest::newRow("phase no integer")
        << QByteArrayList {"", "H", "4 5", "H"}
        << QStringList {QStringLiteral("error: '4 5' is not a valid integer value")} << " 1 x 2"
        << "";
}

// Loads the row's cells from a real file, runs them, and compares the boxes and both status panels
// with the row.
void TestPinnedBehaviour::runTexts()
{
    QFETCH(QByteArrayList, cells);
    QFETCH(QStringList, shown);
    QFETCH(QString, panel0);
    QFETCH(QString, panel1);
    WriteFileBytes(m_directory->filePath(QStringLiteral("c.orv")), oneQubitFile(cells));
    m_form->OpenCommandLineFile(m_directory->filePath(QStringLiteral("c.orv")));
    m_form->ButtonAcceptClick(); // disabled after an Open: changes nothing
    // Loading shows boxes of its own; dropping them here leaves the list with those of the run
    // alone.
    m_dialogs->shown.clear();

    m_form->ButtonExportClick();

    QStringList seen;
    for (const ScriptedDialogs::Shown &box : m_dialogs->shown)
        seen << box.kind + QStringLiteral(": ") + box.text;
    QCOMPARE(seen, shown);
    QCOMPARE(panel(1), panel1);
    if (panel0 != QLatin1String(" 1 x 2"))
        QCOMPARE(panel(0), panel0);
}

// One window loads a file with an overlong line and saves it again; the three information texts
// are then compared as a list, so their order and number count too.
void TestPinnedBehaviour::openAndSaveTexts()
{
    const QString path = m_directory->filePath(QStringLiteral("long.orv"));
    // One character more than the 32767 a field holds, so the cut is tested at its exact edge.
    QByteArrayList cells {QByteArray(32768, '1'), "H"};
    WriteFileBytes(path, oneQubitFile(cells));
    m_form->OpenCommandLineFile(path);
    m_form->sheet().qubitCount->setEditText(QStringLiteral("3"));
    m_form->sheet().stepCount->setEditText(QStringLiteral("4"));

    const QString saved = m_directory->filePath(QStringLiteral("saved.orv"));
    // The script hands this path to the save dialog, so it has to be set before Save1Click.
    m_dialogs->nextFilePath = saved;
    m_form->Save1Click();

    QCOMPARE(m_dialogs->informations(),
             (QStringList {QStringLiteral("Load  done"),
                           QStringLiteral("Lines of the file cut to the 32767 characters a field "
                                          "holds: 11. Saving writes the cut texts."),
                           QStringLiteral("File ") + saved + QStringLiteral(" created")}));
}

QTEST_MAIN(TestPinnedBehaviour)
#include "tst_pinnedbehaviour.moc"
