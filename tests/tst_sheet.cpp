/*
 * Drives a grid of gate and parameter cells, its register selectors and its two dimension
 * selectors, partly through the free functions that resize, clear, enable and mark it, partly
 * through simulated keys. init() builds a fresh fixture before each test function and each data
 * row, so nothing carries over. Where old contents matter, fillEverything() first gives the
 * controls something to lose; the test then sets the dimension texts, calls the operation and
 * compares the controls with what they held. The keyboard tests depend on focus, so they start
 * with showAndActivate() before they type or paste and read the text back.
 */
#include "circuit/Vocabularies.h"
#include "sheet/CircuitSheet.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "support/SheetFixture.h"
#include "support/SheetState.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <memory>

class TestSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void createdAsDesigned();
    void applyDimensions_data();
    void applyDimensions();
    void applyDimensionsShowsNothing();
    void applyDimensionsRefuses_data();
    void applyDimensionsRefuses();
    void clearSheetForOpen();
    void setAllCellsEnabled_data();
    void setAllCellsEnabled();

    void typedTextKeepsItsCase_data();
    void typedTextKeepsItsCase();
    void completion_data();
    void completion();
    void onlyCodePageCharactersEnter_data();
    void onlyCodePageCharactersEnter();

private:
    // Every cell and register holds something, and every cell is disabled,
    // so an operation that forgets a control, or touches one it should not,
    // shows up.
    void fillEverything();
    void showAndActivate();

    std::unique_ptr<SheetFixture> m_fixture;
};

void TestSheet::init()
{
    m_fixture = std::make_unique<SheetFixture>();
}

void TestSheet::cleanup()
{
    // The fixture has to go first, since its own window is a top-level widget. Whatever is left
    // after that was leaked by the test.
    m_fixture.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestSheet::fillEverything()
{
    CircuitSheet &sheet = m_fixture->sheet;
    for (int r = 0; r < kRows; ++r) {
        Selector *reg = sheet.registers[std::size_t(r)];
        // The rows go through all three items, and odd rows then get text typed over the choice:
        // row 4 just has item 1, row 5 has item 2 under "typed 5".
        reg->chooseItem(r % 3);
        if (r % 2 == 1)
            reg->setEditText(QStringLiteral("typed %1").arg(r));
        for (int c = 0; c < kColumns; ++c) {
            SheetCell &cell = sheet.cell(r, c);
            // With fewer than 20 columns each number occurs once, so a value that ended up in the
            // wrong cell is noticed: cell (2, 3) holds 43.
            cell.param->setText(QString::number(20 * r + c));
            // Gates come in three states, spread along the diagonals: typed over a chosen item, as
            // in (0, 0); plainly chosen, as in (0, 1); and typed with no item chosen, as in (0,
            // 2), where the index stays -1.
            switch ((r + c) % 3) {
            case 0:
                // Item 0 is still chosen, but the text was typed over it.
                cell.gate->chooseItem(0);
                cell.gate->setEditText(QStringLiteral("Ph"));
                break;
            case 1:
                cell.gate->chooseItem(5);
                break;
            default:
                cell.gate->setEditText(QStringLiteral("typed"));
                break;
            }
        }
    }
    SetAllCellsEnabled(sheet, false);
    // Makes sure the awkward state really exists: the index says item 0 while the text says
    // something else. A reset that skipped the cell because its index is already 0 would leave
    // "Ph" behind.
    QCOMPARE(sheet.cell(0, 0).gate->currentIndex(), 0);
    QCOMPARE(sheet.cell(0, 0).gate->currentText(), QStringLiteral("Ph"));
}

void TestSheet::showAndActivate()
{
    // A widget has keyboard focus only in the active window, so hasFocus() and the focus changes
    // in the keyboard tests depend on this wait. The other tests work on a window that is not
    // shown.
    m_fixture->window.show();
    m_fixture->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_fixture->window));
}

void TestSheet::createdAsDesigned()
{
    const CircuitSheet &sheet = m_fixture->sheet;
    QCOMPARE(sheet.qubitCount->objectName(), QStringLiteral("ComboBoxNQB"));
    QCOMPARE(sheet.qubitCount->currentText(), QStringLiteral("1"));
    QCOMPARE(sheet.qubitCount->count(), 8);
    QCOMPARE(sheet.stepCount->objectName(), QStringLiteral("ComboBoxCS"));
    QCOMPARE(sheet.stepCount->currentText(), QStringLiteral("1"));
    QCOMPARE(sheet.stepCount->count(), 16);

    for (int r = 0; r < kRows; ++r) {
        const Selector *reg = sheet.registers[std::size_t(r)];
        QCOMPARE(reg->objectName(), QStringLiteral("ComboBoxReg%1").arg(r));
        QCOMPARE(reg->currentText(), QStringLiteral("NoP"));
        QCOMPARE(reg->count(), 3);
    }

    QStringList gateNames;
    // The expected items come from the table itself, in its order. Other tests write out the count
    // 9, item 1 as "H" and item 0 as "I", so a change to the table must be carried over to them.
    for (const GateEntry &gate : GateTable)
        gateNames << QString(gate.name);
    for (int k = 0; k < kCells; ++k) {
        const SheetCell &cell = sheet.cells[std::size_t(k)];
        // Cell names count from 1 while the index counts from 0, so cells[0] holds Edit1 and
        // ComboBox1. The register names above count from 0.
        QCOMPARE(cell.param->objectName(), QStringLiteral("Edit%1").arg(k + 1));
        QCOMPARE(cell.param->text(), QString());
        QCOMPARE(cell.gate->objectName(), QStringLiteral("ComboBox%1").arg(k + 1));
        // An editable combo box would choose its first item; a gate starts
        // with none chosen and no text.
        QCOMPARE(cell.gate->currentIndex(), -1);
        QCOMPARE(cell.gate->currentText(), QString());
        QStringList items;
        for (int i = 0; i < cell.gate->count(); ++i)
            items << cell.gate->itemText(i);
        QCOMPARE(items, gateNames);
    }
}

void TestSheet::applyDimensions_data()
{
    // The texts are what the selectors show; the two numbers are what the operation must read from
    // them, and the test works out from these which controls stay.
    QTest::addColumn<QString>("qubitText");
    QTest::addColumn<QString>("stepText");
    QTest::addColumn<int>("qubits");
    QTest::addColumn<int>("steps");

    // clang-format off
    QTest::newRow("8 x 16 hides nothing") << "8" << "16" << 8 << 16;
    QTest::newRow("3 x 4") << "3" << "4" << 3 << 4;
    QTest::newRow("1 x 1") << "1" << "1" << 1 << 1;
    QTest::newRow("no qubits hides everything") << "0" << "16" << 0 << 16;
    // Registers depend on the qubit count alone, so all eight stay visible while every cell is
    // hidden.
    QTest::newRow("no steps keeps the registers") << "8" << "0" << 8 << 0;
    QTest::newRow("0 x 0") << "0" << "0" << 0 << 0;
    // Leading blanks, a plus sign and the $ prefix are accepted. The selectors must still show
    // these exact texts afterwards, not 3 and 4.
    QTest::newRow("texts read by the integer rule") << "  +3" << "$4" << 3 << 4;
    // clang-format on
}

void TestSheet::applyDimensions()
{
    QFETCH(QString, qubitText);
    QFETCH(QString, stepText);
    QFETCH(int, qubits);
    QFETCH(int, steps);

    fillEverything();
    CircuitSheet &sheet = m_fixture->sheet;
    // The dimensions are set before the snapshot, so that the only differences between the two
    // states come from ApplyDimensions().
    m_fixture->setDimensions(qubitText, stepText);
    const QStringList before = SheetState(sheet);
    QStringList registerTexts;
    for (const Selector *reg : sheet.registers)
        registerTexts << reg->currentText();

    ApplyDimensions(sheet);

    const QStringList after = SheetState(sheet);
    QCOMPARE(sheet.qubitCount->currentText(), qubitText);
    QCOMPARE(sheet.stepCount->currentText(), stepText);
    for (int r = 0; r < kRows; ++r) {
        const Selector *reg = sheet.registers[std::size_t(r)];
        // A hidden register selector is only hidden; its text stays.
        QCOMPARE(reg->isHidden(), r >= qubits);
        QCOMPARE(reg->currentText(), registerTexts.at(r));
        for (int c = 0; c < kColumns; ++c) {
            const SheetCell &cell = sheet.cell(r, c);
            const QString where = QStringLiteral("cell (%1, %2)").arg(r).arg(c);
            // Both limits are exclusive: with 3 x 4, cell (2, 3) is the last one inside, while (2,
            // 4) and (3, 0) are outside.
            const bool inside = r < qubits && c < steps;
            // isHidden() tells whether the control itself was hidden. isVisible() would be false
            // for every cell here, because the window is never shown.
            QVERIFY2(cell.param->isHidden() != inside, qPrintable(where));
            QVERIFY2(cell.gate->isHidden() != inside, qPrintable(where));
            // Nothing is enabled here.
            QVERIFY2(!cell.param->isEnabled() && !cell.gate->isEnabled(), qPrintable(where));
            if (inside) {
                QCOMPARE(cell.param->text(), QString::number(20 * r + c));
            } else {
                // A cell outside loses its contents as well as its place: the parameter is emptied
                // and the gate goes back to item 0, in text and index alike, even where other text
                // was typed over that item.
                QCOMPARE(cell.param->text(), QString());
                QCOMPARE(cell.gate->currentText(), QStringLiteral("I"));
                QCOMPARE(cell.gate->currentIndex(), 0);
            }
        }
    }
    // Controls inside the dimensions are exactly as they were.
    QCOMPARE(after.size(), before.size());
    // Entries are matched by position, which is why the sizes are compared first. Hidden controls
    // are left out here because the loop above has already checked them.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!after.at(i).contains(QLatin1String(" hidden")))
            QCOMPARE(after.at(i), before.at(i));
    }
}

void TestSheet::applyDimensionsShowsNothing()
{
    CircuitSheet &sheet = m_fixture->sheet;
    // The small size comes first and hides controls; the full size that follows covers them again
    // but must leave them hidden.
    m_fixture->setDimensions(QStringLiteral("2"), QStringLiteral("2"));
    ApplyDimensions(sheet);
    m_fixture->setDimensions(QStringLiteral("8"), QStringLiteral("16"));
    ApplyDimensions(sheet);

    // Only a reset or an Open brings hidden controls back.
    QVERIFY(sheet.registers[2]->isHidden());
    // One cell beyond the rows and one beyond the columns of 2 x 2; cell (1, 1) below is the last
    // one inside.
    QVERIFY(sheet.cell(2, 0).param->isHidden());
    QVERIFY(sheet.cell(0, 2).gate->isHidden());
    QVERIFY(!sheet.cell(1, 1).param->isHidden());
    QVERIFY(!sheet.cell(1, 1).gate->isHidden());
}

void TestSheet::applyDimensionsRefuses_data()
{
    QTest::addColumn<QString>("qubitText");
    QTest::addColumn<QString>("stepText");
    QTest::addColumn<QString>("error");
    // Upper limit named by a range error. Left empty, it marks the row as an integer error, whose
    // whole text is compared instead.
    QTest::addColumn<QString>("range");

    // clang-format off
    const QString notInteger = QStringLiteral("ConvertError: '%1' is not a valid integer value");
    QTest::newRow("qubits not an integer")
        << "three" << "4"
        << notInteger.arg(QLatin1String("three")) << QString();
    QTest::newRow("steps not an integer")
        << "3" << "four"
        << notInteger.arg(QLatin1String("four")) << QString();
    // Blanks are accepted before the number but not after it, and the message quotes the text with
    // its space.
    QTest::newRow("trailing space")
        << "3 " << "4"
        << notInteger.arg(QLatin1String("3 ")) << QString();
    QTest::newRow("both bad: the qubit text is named")
        << "three" << "four"
        << notInteger.arg(QLatin1String("three")) << QString();
    QTest::newRow("empty qubit text") << "" << "4" << notInteger.arg(QString()) << QString();

    QTest::newRow("nine qubits") << "9" << "4" << "RangeError: '9'" << "8";
    QTest::newRow("negative qubits") << "-1" << "4" << "RangeError: '-1'" << "8";
    // The largest signed 32-bit value: a range check that added one to it before comparing would
    // overflow and might let it through.
    QTest::newRow("huge qubit count") << "$7FFFFFFF" << "4" << "RangeError: '$7FFFFFFF'" << "8";
    QTest::newRow("seventeen steps") << "3" << "17" << "RangeError: '17'" << "16";
    QTest::newRow("negative steps") << "3" << " -1" << "RangeError: ' -1'" << "16";
    // This row and the next fix the order of the checks: the qubit text is read and checked
    // against its range before any complaint about the step text.
    QTest::newRow("qubits out of range before steps not an integer")
        << "9" << "four"
        << "RangeError: '9'" << "8";
    QTest::newRow("qubits not an integer before steps out of range")
        << "three" << "17"
        << notInteger.arg(QLatin1String("three")) << QString();
    // clang-format on
}

void TestSheet::applyDimensionsRefuses()
{
    QFETCH(QString, qubitText);
    QFETCH(QString, stepText);
    QFETCH(QString, error);
    QFETCH(QString, range);

    fillEverything();
    CircuitSheet &sheet = m_fixture->sheet;
    m_fixture->setDimensions(qubitText, stepText);
    const QStringList before = SheetState(sheet);

    const QString raised = ErrorRaisedBy([&] { ApplyDimensions(sheet); });

    // An integer error must match word for word. A range error is checked only by its start, which
    // quotes the text, and by its limits, such as "0 to 8", so the wording between them is free.
    if (range.isEmpty()) {
        QCOMPARE(raised, error);
    } else {
        // The text as it stands, and the range the grid allows.
        QVERIFY2(raised.startsWith(error), qPrintable(raised));
        QVERIFY2(raised.contains(QStringLiteral("0 to ") + range), qPrintable(raised));
    }
    // A refused call changes nothing, so both texts must be read and checked before the first
    // control is touched. With "3" and "17", hiding rows as soon as the 3 was read would show up
    // here.
    QCOMPARE(SheetState(sheet), before);
    QCOMPARE(sheet.qubitCount->currentText(), qubitText);
    QCOMPARE(sheet.stepCount->currentText(), stepText);
}

void TestSheet::clearSheetForOpen()
{
    CircuitSheet &sheet = m_fixture->sheet;
    fillEverything();
    // The clearing must disable cells, show them and empty them, so the sheet starts out enabled,
    // partly hidden by 3 x 4, and with "I" in the gates outside. An operation that skipped one of
    // these would fail below.
    SetAllCellsEnabled(sheet, true);
    m_fixture->setDimensions(QStringLiteral("3"), QStringLiteral("4"));
    ApplyDimensions(sheet);
    // Item 0 chosen, text typed over it.
    sheet.registers[1]->chooseItem(0);
    sheet.registers[1]->setEditText(QStringLiteral("|0> "));
    // Marks go on visible cells and on the hidden last one, which carries both at once, so that a
    // clearing which dropped marks in either place is noticed.
    MarkRefusedPhase(sheet.cell(0, 0).param, true);
    MarkFilledByRun(sheet.cell(0, 1).param, true);
    MarkFilledByRun(sheet.cell(0, 1).gate, true);
    MarkRefusedPhase(sheet.cell(7, 15).param, true); // hidden
    MarkFilledByRun(sheet.cell(7, 15).param, true);

    ClearSheetForOpen(sheet);

    for (int r = 0; r < kRows; ++r) {
        const Selector *reg = sheet.registers[std::size_t(r)];
        QVERIFY(!reg->isHidden());
        QCOMPARE(reg->currentText(), QStringLiteral("NoP"));
        // The index is checked along with the text, because register 1 had item 0 chosen under
        // different text and the others had various items.
        QCOMPARE(reg->currentIndex(), 0);
        for (int c = 0; c < kColumns; ++c) {
            const SheetCell &cell = sheet.cell(r, c);
            const QString where = QStringLiteral("cell (%1, %2)").arg(r).arg(c);
            QVERIFY2(!cell.param->isHidden() && !cell.gate->isHidden(), qPrintable(where));
            QVERIFY2(!cell.param->isEnabled() && !cell.gate->isEnabled(), qPrintable(where));
            QCOMPARE(cell.param->text(), QString());
            QCOMPARE(cell.gate->currentText(), QString());
        }
    }
    // The marks stay, and so do the dimension texts.
    QVERIFY(IsMarkedRefusedPhase(sheet.cell(0, 0).param));
    QVERIFY(IsMarkedFilledByRun(sheet.cell(0, 1).param));
    QVERIFY(IsMarkedFilledByRun(sheet.cell(0, 1).gate));
    QVERIFY(IsMarkedRefusedPhase(sheet.cell(7, 15).param));
    QVERIFY(IsMarkedFilledByRun(sheet.cell(7, 15).param));
    // An unmarked cell as the counterpart: the checks above would also pass if the clearing marked
    // everything.
    QVERIFY(!IsMarkedRefusedPhase(sheet.cell(0, 2).param));
    QVERIFY(!IsMarkedFilledByRun(sheet.cell(0, 2).param));
    QCOMPARE(sheet.qubitCount->currentText(), QStringLiteral("3"));
    QCOMPARE(sheet.stepCount->currentText(), QStringLiteral("4"));
}

void TestSheet::setAllCellsEnabled_data()
{
    QTest::addColumn<bool>("enabled");

    // clang-format off
    QTest::newRow("enable") << true;
    QTest::newRow("disable") << false;
    // clang-format on
}

void TestSheet::setAllCellsEnabled()
{
    QFETCH(bool, enabled);
    CircuitSheet &sheet = m_fixture->sheet;
    // Starts from the opposite state, so a call that did nothing would fail in either row.
    SetAllCellsEnabled(sheet, !enabled);
    m_fixture->setDimensions(QStringLiteral("3"), QStringLiteral("4"));
    ApplyDimensions(sheet);

    SetAllCellsEnabled(sheet, enabled);

    // Goes through all cells, including those hidden by 3 x 4: being hidden does not exempt a
    // cell.
    for (int k = 0; k < kCells; ++k) {
        const SheetCell &cell = sheet.cells[std::size_t(k)];
        QVERIFY2(cell.param->isEnabled() == enabled, qPrintable(cell.param->objectName()));
        QVERIFY2(cell.gate->isEnabled() == enabled, qPrintable(cell.gate->objectName()));
    }
    // Enabling a cell must not bring it back into view.
    QVERIFY(sheet.cell(7, 15).param->isHidden());
    // Only the cells.
    QVERIFY(sheet.qubitCount->isEnabled());
    QVERIFY(sheet.registers[0]->isEnabled());
}

void TestSheet::typedTextKeepsItsCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The steps after typing: a text that begins with "focus out" leaves the selector and returns,
    // one that ends with "enter" presses Enter, and "focus out, enter" does both in that order.
    QTest::addColumn<QString>("then");

    // clang-format off
    QTest::newRow("h, Enter") << "h" << "h" << "enter";
    QTest::newRow("h, focus out") << "h" << "h" << "focus out";
    QTest::newRow("h, focus out, back, Enter") << "h" << "h" << "focus out, enter";
    QTest::newRow("ph, focus out") << "ph" << "ph" << "focus out";
    // The offered rest of a name is text like any other: Enter does not swap
    // the typed letters for the item's.
    QTest::newRow("c completed, Enter") << "c" << "cntr" << "enter";
    QTest::newRow("c completed, focus out") << "c" << "cntr" << "focus out";
    QTest::newRow("cn completed, Enter") << "cn" << "cntr" << "enter";
    // By default an editable QComboBox adds unknown text to its list on Enter; the count checked
    // at the end shows that this one does not.
    QTest::newRow("unknown name, Enter, adds no item") << "xyz" << "xyz" << "enter";
    QTest::newRow("unknown name, focus out") << "xyz" << "xyz" << "focus out";
    QTest::newRow("exact name, Enter") << "H" << "H" << "enter";
    QTest::newRow("CN, an exact name that begins another, Enter") << "CN" << "CN" << "enter";
    // clang-format on
}

void TestSheet::typedTextKeepsItsCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, then);

    showAndActivate();
    Selector *gate = m_fixture->sheet.cell(0, 0).gate;
    // Any other control that accepts focus would do; the neighbouring cell's parameter is used to
    // take focus away from the gate.
    QWidget *elsewhere = m_fixture->sheet.cell(0, 1).param;
    gate->setFocus();
    QVERIFY(gate->hasFocus());
    QTest::keyClicks(gate, typed);
    QCOMPARE(gate->currentText(), shown);

    if (then.startsWith(QLatin1String("focus out"))) {
        elsewhere->setFocus();
        QVERIFY(!gate->hasFocus());
        QCOMPARE(gate->currentText(), shown);
        gate->setFocus();
    }
    if (then.endsWith(QLatin1String("enter")))
        QTest::keyClick(gate, Qt::Key_Return);
    // Every row ends with the focus leaving, so the text must also survive a focus change that
    // follows Enter.
    elsewhere->setFocus();

    QCOMPARE(gate->currentText(), shown);
    // No Enter or focus change ever adds to the shared list.
    QCOMPARE(gate->count(), 9);
    // The last cell's list is counted too, because an item added through one gate would turn up in
    // all that share the list.
    QCOMPARE(m_fixture->sheet.cell(7, 15).gate->count(), 9);
    // Typing "h" must not have changed the item "H" that it matches.
    QCOMPARE(gate->itemText(1), QStringLiteral("H"));
}

void TestSheet::completion_data()
{
    QTest::addColumn<QString>("selector"); // "gate", "register" or "steps"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("offered"); // the selected rest of the name

    // clang-format off
    // The first item that begins with the typed letters, whatever their case,
    // lends its rest; the letters stay as typed.
    QTest::newRow("c shows cntr") << "gate" << "c" << "cntr" << "ntr";
    QTest::newRow("C shows Cntr") << "gate" << "C" << "Cntr" << "ntr";
    QTest::newRow("Cn shows Cntr") << "gate" << "Cn" << "Cntr" << "tr";
    // The item is CNtr: its first two letters give way to the typed "cn" and only "tr" is taken
    // from it, so the text shown is not an item at all.
    QTest::newRow("cn shows cntr, no item has that case") << "gate" << "cn" << "cntr" << "tr";
    QTest::newRow("CC shows CCN") << "gate" << "CC" << "CCN" << "N";
    QTest::newRow("F shows Ft1, the first of two") << "gate" << "F" << "Ft1" << "t1";
    QTest::newRow("CP shows CPh") << "gate" << "CP" << "CPh" << "h";
    QTest::newRow("p shows ph") << "gate" << "p" << "ph" << "h";
    // A typed item, same case, stays itself although a longer name matches.
    QTest::newRow("CN stays CN") << "gate" << "CN" << "CN" << "";
    QTest::newRow("Ph stays Ph") << "gate" << "Ph" << "Ph" << "";
    QTest::newRow("CNt shows CNtr") << "gate" << "CNt" << "CNtr" << "r";
    QTest::newRow("CCN stays CCN") << "gate" << "CCN" << "CCN" << "";
    QTest::newRow("Ft2 stays Ft2") << "gate" << "Ft2" << "Ft2" << "";
    QTest::newRow("H stays H") << "gate" << "H" << "H" << "";
    // Matching ignores case, so "H" is found, but it has no letters left to offer and the typed
    // one stays small.
    QTest::newRow("h stays h") << "gate" << "h" << "h" << "";
    QTest::newRow("x matches nothing") << "gate" << "x" << "x" << "";
    QTest::newRow("| shows |0>") << "register" << "|" << "|0>" << "0>";
    QTest::newRow("n shows noP") << "register" << "n" << "noP" << "oP";
    QTest::newRow("NoP stays NoP") << "register" << "NoP" << "NoP" << "";
    // "1" begins 10 to 16 as well, but is an item itself, so nothing is offered.
    QTest::newRow("1 stays 1 before 10 to 16") << "steps" << "1" << "1" << "";
    QTest::newRow("16 stays 16") << "steps" << "16" << "16" << "";
    // clang-format on
}

void TestSheet::completion()
{
    QFETCH(QString, selector);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, offered);

    showAndActivate();
    CircuitSheet &sheet = m_fixture->sheet;
    Selector *target = selector == QLatin1String("gate") ? sheet.cell(2, 3).gate
        : selector == QLatin1String("register")          ? sheet.registers[2]
                                                         : sheet.stepCount;
    // Registers start with "NoP" and the step selector with "1"; without clearing them the typed
    // letters would be mixed with that text.
    target->setEditText(QString());
    target->setFocus();
    // Letters arrive one at a time and completion runs after each: for "CN" the first letter shows
    // "Cntr" with "ntr" selected, and the N then replaces that selection.
    QTest::keyClicks(target, typed);

    QCOMPARE(target->currentText(), shown);
    // The offered rest has to be selected, or the next letter typed would be added after it
    // instead of replacing it.
    QCOMPARE(target->lineEdit()->selectedText(), offered);
    // Only the text changed: the items are as they were, and so is every
    // other selector of the same kind, which shares the completer.
    QCOMPARE(target->count(),
             selector == QLatin1String("gate")           ? 9
                 : selector == QLatin1String("register") ? 3
                                                         : 16);
    QCOMPARE(sheet.cell(0, 0).gate->currentText(), QString());
    QCOMPARE(sheet.registers[0]->currentText(), QStringLiteral("NoP"));
}

void TestSheet::onlyCodePageCharactersEnter_data()
{
    QTest::addColumn<bool>("selector");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");

    // clang-format off
    const QString pi = QStringLiteral("\u03C0");
    const QString han = QStringLiteral("\u4E2D");
    const QString eAcute = QStringLiteral("\u00E9");
    const QString euro = QStringLiteral("\u20AC");

    for (const bool selector : {false, true}) {
        const char *where = selector ? "selector" : "field";
        for (const bool paste : {false, true}) {
            const char *how = paste ? "pasted" : "typed";
            QTest::addRow("%s, %s pi", where, how) << selector << paste << pi << "1";
            QTest::addRow("%s, %s CJK", where, how) << selector << paste << han << "1";
            QTest::addRow("%s, %s e acute", where, how) << selector << paste << eAcute
                << QStringLiteral("1") + eAcute;
            QTest::addRow("%s, %s euro", where, how) << selector << paste << euro
                << QStringLiteral("1") + euro;
        }
        // The whole paste is refused, not trimmed to what fits.
        QTest::addRow("%s, pasted mixed text", where) << selector << true
            << QStringLiteral("2") + pi + QStringLiteral("3") << "1";
        // Curly quotes, like the euro sign, are in Windows-1252 but not in Latin-1, so a check
        // against Latin-1 would wrongly refuse them.
        QTest::addRow("%s, pasted Windows-1252 text", where) << selector << true
            << QStringLiteral("\u201C2\u201D") << QStringLiteral("1\u201C2\u201D");
        // A line break would split the text across lines of a circuit file.
        QTest::addRow("%s, pasted two lines", where) << selector << true
            << QStringLiteral("2\n3") << "1";
        QTest::addRow("%s, pasted carriage return", where) << selector << true
            << QStringLiteral("2\r3") << "1";
    }
    // clang-format on
}

void TestSheet::onlyCodePageCharactersEnter()
{
    QFETCH(bool, selector);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, text);

    showAndActivate();
    const SheetCell &cell = m_fixture->sheet.cell(1, 1);
    // Keys go to the target, and the text is read from the edit. For a field the two are the same
    // widget; for a selector the keys go to the combo box and the text sits in its line edit.
    QWidget *target = selector ? static_cast<QWidget *>(cell.gate) : cell.param;
    QLineEdit *edit = selector ? cell.gate->lineEdit() : cell.param;
    target->setFocus();
    // Shows that keys do reach the control; otherwise an input that never arrived would look the
    // same as one that was refused. No gate name begins with 1, so completion adds nothing.
    QTest::keyClick(target, Qt::Key_1);
    QCOMPARE(edit->text(), QStringLiteral("1"));

    if (paste) {
        QGuiApplication::clipboard()->setText(input);
        // If the clipboard did not take the text, the paste would do nothing and pass for a
        // refusal.
        QCOMPARE(QGuiApplication::clipboard()->text(), input);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    } else {
        // Pi or a CJK character has no key code to press, so each character is sent as the text of
        // an unknown key.
        for (const QChar c : input)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    QCOMPARE(edit->text(), text);
}

QTEST_MAIN(TestSheet)
#include "tst_sheet.moc"
