// The window is built the cheap way: selectors get their line edit and a
// shared completer instead of setEditable(), their items in their own
// model, their lists only when first opened, and the export's marks go on
// the line edit and the palette. None of it may show: each selector is
// compared here with an editable combo box built the plain Qt way, in the
// real window, pixel for pixel and keystroke for keystroke.

#include "circuit/Vocabularies.h"
#include "files/CircuitFile.h"
#include "sheet/CircuitSheet.h"
#include "sheet/Selector.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "ui/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

enum class Kind { Gate, Register, QubitCount, StepCount };

QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

QImage picture(QWidget *widget)
{
    return widget->grab().toImage();
}

// What the window shows, as the platform has it, and what a fresh rendering
// of the window would show.
QImage onScreen(QWidget *window)
{
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage rendered(QWidget *window)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestConstruction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void selectorLooksLikeAPlainComboBox_data();
    void selectorLooksLikeAPlainComboBox();
    void completesLikeAPlainComboBox_data();
    void completesLikeAPlainComboBox();
    void sharedCompleterFollowsTheFocus();
    void listOpensWithItsItems_data();
    void listOpensWithItsItems();
    void lazilyBuiltListMatchesAnEagerOne();
    void marksShow_data();
    void marksShow();
    void screenShowsEachCommandsResult_data();
    void screenShowsEachCommandsResult();

private:
    Selector *selector(Kind kind) const;
    // An editable combo box as Qt builds one with setEditable(): its own
    // line edit, completer (inline, case-insensitive) and list at once. Same
    // parent, size, items, text and state as like.
    std::unique_ptr<QComboBox> plainLike(const Selector *like) const;
    // Accept 8 x 16: every cell can take the focus.
    void startEditing();

    std::unique_ptr<ScopedWorkingDirectory> m_dir; // where Run writes
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_form;
};

void TestConstruction::init()
{
    m_dir = std::make_unique<ScopedWorkingDirectory>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<MainWindow>();
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestConstruction::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
    m_dir.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

Selector *TestConstruction::selector(Kind kind) const
{
    CircuitSheet &sheet = m_form->sheet();
    switch (kind) {
    case Kind::Gate:
        return sheet.cell(3, 5).gate;
    case Kind::Register:
        return sheet.registers[2];
    case Kind::QubitCount:
        return sheet.qubitCount;
    case Kind::StepCount:
        return sheet.stepCount;
    }
    return nullptr;
}

std::unique_ptr<QComboBox> TestConstruction::plainLike(const Selector *like) const
{
    auto box = std::make_unique<QComboBox>(like->parentWidget());
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(itemsOf(like));
    box->setMaxVisibleItems(like->maxVisibleItems());
    box->setCurrentIndex(-1);
    box->setEditText(like->currentText());
    box->setGeometry(like->geometry().translated(0, 600));
    box->setEnabled(like->isEnabled());
    box->show();
    return box;
}

void TestConstruction::startEditing()
{
    m_form->sheet().qubitCount->setEditText(QStringLiteral("8"));
    m_form->sheet().stepCount->setEditText(QStringLiteral("16"));
    m_form->ButtonAcceptClick();
    QVERIFY(m_form->sheet().cell(3, 5).gate->isEnabled());
}

void TestConstruction::selectorLooksLikeAPlainComboBox_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("text");

    QTest::newRow("gate at start: disabled, empty") << Kind::Gate << false << QString();
    QTest::newRow("gate, enabled, empty") << Kind::Gate << true << QString();
    QTest::newRow("gate, enabled, item") << Kind::Gate << true << "Cntr";
    QTest::newRow("gate, enabled, typed") << Kind::Gate << true << "cntr";
    QTest::newRow("gate, disabled, item") << Kind::Gate << false << "CCN";
    QTest::newRow("initial state") << Kind::Register << false << "|1>";
    QTest::newRow("qubit count") << Kind::QubitCount << false << "1";
    QTest::newRow("step count, disabled") << Kind::StepCount << true << "16";
}

void TestConstruction::selectorLooksLikeAPlainComboBox()
{
    QFETCH(Kind, kind);
    QFETCH(bool, editing);
    QFETCH(QString, text);

    if (editing)
        startEditing();
    Selector *built = selector(kind);
    built->setEditText(text);
    const std::unique_ptr<QComboBox> plain = plainLike(built);
    QCOMPARE(plain->isEnabled(), built->isEnabled());
    // Neither shows a focus frame: the window starts with it on a count.
    if (QWidget *focus = m_form->focusWidget())
        focus->clearFocus();
    QCOMPARE(picture(built), picture(plain.get()));
}

void TestConstruction::completesLikeAPlainComboBox_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("offered"); // the selected rest of the name

    // clang-format off
    QTest::newRow("c shows cntr") << Kind::Gate << "c" << "cntr" << "ntr";
    QTest::newRow("C shows Cntr") << Kind::Gate << "C" << "Cntr" << "ntr";
    QTest::newRow("cp shows cph") << Kind::Gate << "cp" << "cph" << "h";
    QTest::newRow("cc shows ccN") << Kind::Gate << "cc" << "ccN" << "N";
    QTest::newRow("f shows ft1, the first of two") << Kind::Gate << "f" << "ft1" << "t1";
    QTest::newRow("ft2 is whole") << Kind::Gate << "ft2" << "ft2" << "";
    QTest::newRow("h is whole") << Kind::Gate << "h" << "h" << "";
    QTest::newRow("no such name") << Kind::Gate << "x" << "x" << "";
    QTest::newRow("|1 shows |1>") << Kind::Register << "|1" << "|1>" << ">";
    QTest::newRow("n shows noP") << Kind::Register << "n" << "noP" << "oP";
    QTest::newRow("1 is a whole step count") << Kind::StepCount << "1" << "1" << "";
    QTest::newRow("12 is whole") << Kind::StepCount << "12" << "12" << "";
    QTest::newRow("9 is no qubit count") << Kind::QubitCount << "9" << "9" << "";
    // clang-format on
}

void TestConstruction::completesLikeAPlainComboBox()
{
    QFETCH(Kind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, offered);

    if (kind == Kind::Gate)
        startEditing(); // the counts take input in Setup only
    Selector *built = selector(kind);
    built->setEditText(QString());
    const std::unique_ptr<QComboBox> plain = plainLike(built);

    for (QComboBox *box : {static_cast<QComboBox *>(built), plain.get()}) {
        box->setFocus();
        QVERIFY(box->hasFocus());
        QTest::keyClicks(box, typed);
        QCOMPARE(box->currentText(), shown);
        QCOMPARE(box->lineEdit()->selectedText(), offered);
    }
}

void TestConstruction::sharedCompleterFollowsTheFocus()
{
    // One completer serves every gate: it must complete where the focus is,
    // and only there.
    startEditing();
    CircuitSheet &sheet = m_form->sheet();
    Selector *first = sheet.cell(0, 0).gate;
    Selector *second = sheet.cell(7, 15).gate;

    first->setFocus();
    QTest::keyClicks(first, QStringLiteral("c"));
    QCOMPARE(first->currentText(), QStringLiteral("cntr"));

    second->setFocus();
    QTest::keyClicks(second, QStringLiteral("F"));
    QCOMPARE(second->currentText(), QStringLiteral("Ft1"));
    QCOMPARE(second->lineEdit()->selectedText(), QStringLiteral("t1"));
    QCOMPARE(first->currentText(), QStringLiteral("cntr"));

    first->setFocus();
    first->lineEdit()->end(false);
    QTest::keyClick(first, Qt::Key_Backspace);
    QTest::keyClick(first, Qt::Key_Backspace);
    QTest::keyClick(first, Qt::Key_Backspace);
    QTest::keyClicks(first, QStringLiteral("p"));
    QCOMPARE(first->currentText(), QStringLiteral("cph"));
    QCOMPARE(second->currentText(), QStringLiteral("Ft1"));
    for (int k = 0; k < kCells; ++k) {
        const Selector *other = sheet.cells[std::size_t(k)].gate;
        if (other != first && other != second)
            QVERIFY2(other->currentText().isEmpty(), qPrintable(other->objectName()));
    }
}

void TestConstruction::listOpensWithItsItems_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("pick");

    QStringList gates;
    for (const GateEntry &gate : GateTable)
        gates << QString(gate.name);
    QStringList registers;
    for (const RegisterEntry &reg : RegisterTable)
        registers << QString(reg.text);
    QStringList steps;
    for (int i = 1; i <= kColumns; ++i)
        steps << QString::number(i);

    QTest::newRow("gate: the nine names") << Kind::Gate << gates << 3;
    QTest::newRow("initial state") << Kind::Register << registers << 2;
    QTest::newRow("qubit count") << Kind::QubitCount << steps.mid(0, kRows) << 7;
    QTest::newRow("step count, all sixteen at once") << Kind::StepCount << steps << 15;
}

void TestConstruction::listOpensWithItsItems()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, items);
    QFETCH(int, pick);

    if (kind == Kind::Gate)
        startEditing();
    Selector *built = selector(kind);
    built->setEditText(QStringLiteral("typed"));
    built->showPopup();
    QAbstractItemView *list = built->view();
    QTRY_VERIFY(list->isVisible());

    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown << list->model()->index(row, 0).data().toString();
    QCOMPARE(shown, items);
    // Every item in view, no scrolling.
    QCOMPARE(list->verticalScrollBar()->maximum(), 0);
    const QRect last = list->visualRect(list->model()->index(int(items.size()) - 1, 0));
    QVERIFY(list->viewport()->rect().contains(last));

    // Choosing an item in the list makes the text that item's.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(pick, 0)).center());
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(built->currentText(), items.at(pick));
    QCOMPARE(built->currentIndex(), pick);
}

void TestConstruction::lazilyBuiltListMatchesAnEagerOne()
{
    // The sheet's lists are built when first opened, long after the window
    // got its font and palette; one built with its selector must not look
    // any different.
    startEditing();
    Selector *lazy = m_form->sheet().cell(3, 5).gate;
    const SheetResources resources = CreateSheetResources(m_form.get());
    auto eager
        = std::make_unique<Selector>(resources.gates, resources.validator, lazy->parentWidget());
    eager->view(); // builds the list at once
    eager->setGeometry(lazy->geometry().translated(0, 600));
    eager->show();

    QImage pictures[2];
    QSize sizes[2];
    int index = 0;
    for (Selector *box : {lazy, eager.get()}) {
        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->font(), lazy->font());
        QCOMPARE(itemsOf(box), itemsOf(lazy));
        QWidget *popup = list->window();
        sizes[index] = popup->size();
        pictures[index] = picture(popup);
        box->hidePopup();
        QTRY_VERIFY(!list->isVisible());
        ++index;
    }
    QCOMPARE(sizes[0], sizes[1]);
    QCOMPARE(pictures[0], pictures[1]);
}

void TestConstruction::marksShow_data()
{
    QTest::addColumn<bool>("gate"); // else the cell's parameter field
    QTest::addColumn<bool>("fuchsia"); // else bold
    QTest::addColumn<QString>("text");

    QTest::newRow("filled phase, bold") << false << false << "0";
    QTest::newRow("defaulted gate, bold") << true << false << "I";
    QTest::newRow("phase out of range, fuchsia") << false << true << "361";
    QTest::newRow("emptied phase, fuchsia") << false << true << "";
}

void TestConstruction::marksShow()
{
    QFETCH(bool, gate);
    QFETCH(bool, fuchsia);
    QFETCH(QString, text);

    startEditing();
    SheetCell &cell = m_form->sheet().cell(3, 5);
    QWidget *control = gate ? static_cast<QWidget *>(cell.gate) : cell.param;
    if (gate)
        cell.gate->setEditText(text);
    else
        cell.param->setText(text);
    const auto mark = [&](bool on) {
        if (gate)
            fuchsia ? MarkRefusedPhase(cell.gate, on) : MarkFilledByRun(cell.gate, on);
        else
            fuchsia ? MarkRefusedPhase(cell.param, on) : MarkFilledByRun(cell.param, on);
    };

    const QImage plain = picture(control);
    const QColor base = control->palette().color(QPalette::Base);
    mark(true);
    const QImage marked = picture(control);
    QVERIFY(marked != plain);

    if (fuchsia) {
        // The field's inside, clear of the frame and of any text.
        const QPoint inside(control->width() - 5, control->height() / 2);
        QCOMPARE(marked.pixelColor(inside), kFuchsia);
        QCOMPARE(plain.pixelColor(inside), base);
    } else {
        // As a bold font set on the whole control, the plain way, would show.
        std::unique_ptr<QWidget> reference;
        if (gate) {
            auto box = plainLike(cell.gate);
            QFont bold = box->font();
            bold.setBold(true);
            box->setFont(bold);
            reference = std::move(box);
        } else {
            auto edit = std::make_unique<QLineEdit>(text, control->parentWidget());
            QFont bold = edit->font();
            bold.setBold(true);
            edit->setFont(bold);
            edit->setGeometry(control->geometry().translated(0, 600));
            edit->setCursorPosition(cell.param->cursorPosition());
            edit->show();
            reference = std::move(edit);
        }
        QCOMPARE(marked, picture(reference.get()));
    }

    // Cleared, the control is exactly as it was.
    mark(false);
    QCOMPARE(picture(control), plain);
}

void TestConstruction::screenShowsEachCommandsResult_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("Accept") << "accept";
    QTest::newRow("Reset all") << "reset";
    QTest::newRow("New, answered Yes") << "new";
    QTest::newRow("Open, cancelled: the clearing") << "open";
    QTest::newRow("Open a file") << "open file";
    QTest::newRow("Run") << "run";
}

void TestConstruction::screenShowsEachCommandsResult()
{
    // Commands that change the whole grid repaint it once, whole, when they
    // end: every control must be on the screen as it now is.
    QFETCH(QString, command);

    CircuitSheet &sheet = m_form->sheet();
    for (int k = 0; k < kCells; ++k) {
        SheetCell &cell = sheet.cells[std::size_t(k)];
        cell.param->setText(QString::number(k % 3 == 0 ? 400 : k));
        cell.gate->setEditText(k % 2 == 0 ? QStringLiteral("CN") : QStringLiteral("x"));
        MarkFilledByRun(cell.param, k % 5 == 0);
        MarkRefusedPhase(cell.param, k % 7 == 0);
    }
    sheet.qubitCount->setEditText(QStringLiteral("8"));
    sheet.stepCount->setEditText(QStringLiteral("16"));
    if (command != QLatin1String("accept"))
        m_form->ButtonAcceptClick();
    if (QWidget *focus = m_form->focusWidget())
        focus->clearFocus(); // no caret blinking between the two pictures
    QTRY_COMPARE(onScreen(m_form.get()), rendered(m_form.get()));

    m_dialogs->confirmAnswer = true;
    m_dialogs->nextFilePath.clear();
    if (command == QLatin1String("open file")) {
        m_dialogs->nextFilePath = m_dir->filePath(QStringLiteral("circuit.orv"));
        WriteFileBytes(m_dialogs->nextFilePath, CircuitFileBytes(sheet));
    }
    if (command == QLatin1String("accept"))
        m_form->ButtonAcceptClick();
    else if (command == QLatin1String("reset"))
        m_form->Resetall1Click();
    else if (command == QLatin1String("new"))
        m_form->New1Click();
    else if (command.startsWith(QLatin1String("open")))
        m_form->OpenClick();
    else
        m_form->RunClick();
    QVERIFY(m_dialogs->errors().isEmpty());
    const QImage after = rendered(m_form.get());
    QTRY_COMPARE(onScreen(m_form.get()), after);
}

QTEST_MAIN(TestConstruction)
#include "tst_construction.moc"
