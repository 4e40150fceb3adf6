/*
 * Drives the real main window by calls, mouse, keys and drops, and compares its modes, texts,
 * exported files, geometry and pixels with what is expected. init() gives each test a fresh
 * working directory, a ScriptedDialogs that answers boxes and file dialogs in the user's place and
 * records them, and a window on screen; cleanup() takes them down in reverse and fails if a
 * top-level widget is left. Answers have to be set before the command that asks. Tests of the real
 * boxes drop the ScriptedDialogs first and put a new one back at their end.
 */
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/CircuitFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "text/Version.h"
#include "ui/AboutWindow.h"
#include "ui/MainWindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

// The texts of the boxes, as the user reads them.
const QString kSaveChanges
    = QStringLiteral("The circuit has changes that are not saved. Save them before closing?");
// Compared character by character with what New asks, in realConfirmationBox() and
// menusKeepTheirAltKeys(), so a change to the window's text has to be made here as well.
const QString kConfirmNew
    = QStringLiteral("Any unsaved informatiion will be lost. Are you shure you whant to proceed?");

// Which controls are enabled, as one string per group, so a whole mode is
// compared at once and a failure names the group that differs.
struct ModePattern
{
    bool dimensions; // ComboBoxNQB, ComboBoxCS
    bool accept;
    bool run; // ButtonExport, ToolButton5, File > Run
    bool save; // ToolButton3, File > Save As...
    // Read from the first cell; a cell that differs from it brings a warning.
    bool cells;
};

// Setup: the two counts and Accept can be used, while running, saving and the cells are locked.
const ModePattern kSetup {true, true, false, false, false};
// Editing is the exact opposite of Setup in these five groups. After an Open cancelled in its file
// dialog a third pattern appears, which modes_data() spells out in its row.
const ModePattern kEditing {false, false, true, true, true};

// For kSetup this gives "dimensions=1 accept=1 run=0 save=0 cells=0". The tests compare these
// strings rather than the structs, so QCOMPARE needs no operator== and prints readable text.
QString describe(const ModePattern &p)
{
    return QStringLiteral("dimensions=%1 accept=%2 run=%3 save=%4 cells=%5")
        .arg(p.dimensions)
        .arg(p.accept)
        .arg(p.run)
        .arg(p.save)
        .arg(p.cells);
}

} // namespace

// addColumn() and QFETCH carry the struct through Qt's meta-type system. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ModePattern)

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsInSetupWithFocusInQubitCount();
    void modes_data();
    void modes();
    void everyTriggerRunsItsCommand_data();
    void everyTriggerRunsItsCommand();
    void runAfterACancelledOpenExportsTheClearedGrid();
    void droppedCircuitIsOpened_data();
    void droppedCircuitIsOpened();
    void openPaintsTheSheetOnce_data();
    void openPaintsTheSheetOnce();
    void resetClearsTheMarks_data();
    void resetClearsTheMarks();
    void refusedPhaseReadsOnFuchsia_data();
    void refusedPhaseReadsOnFuchsia();
    void enterPressesTheDefaultButton_data();
    void enterPressesTheDefaultButton();
    void enterOnAFocusedButtonPressesThatButton();
    void ctrlXExitsFromAParameterField();
    void ctrlSSavesOnlyInEditing();
    void altTypesNothing_data();
    void altTypesNothing();
    void menusKeepTheirAltKeys();
    void realConfirmationBox_data();
    void realConfirmationBox();
    void realErrorReportBox();
    void aBoxWhoseParentDiesIsFreedOnce();
    void boxesShowTheirCaptions_data();
    void boxesShowTheirCaptions();
    void layout_data();
    void layout();
    void gridControlsNeverOverlap();
    void captionsFitTheirControls();
    void listsShowItemsThirteenPixelsHigh();
    void windowIsFixedAndMinimisable();
    void aboutWindow();
    void aboutClosedByCloseBoxKeepsCommandDisabled();
    void escapeDoesNotCloseAbout();
    void menuShortcutsWorkFromAbout();

private:
    // Finds a child by type and object name. The type is part of the search: "Edit1" is the name
    // of both the Edit menu and the first phase field. A missing control ends the whole program
    // through qFatal(), so callers use the result without checking it for null.
    template<typename T = QWidget>
    T *control(const char *name) const
    {
        T *widget = m_form->findChild<T *>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QAction *action(const char *name) const { return control<QAction>(name); }
    ModePattern currentPattern() const;
    void writeCircuit(const QString &path, const QByteArray &qubits, const QByteArray &steps);
    void openCircuit(const QString &path);

    // Declared in the order init() fills them, so that the window, declared last, is also
    // destroyed first if the members go without cleanup().
    std::unique_ptr<ScopedWorkingDirectory> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_form;
};

// The window comes last, so that the working directory and the scripted answers are in place
// before any of its code runs.
void TestMainWindow::init()
{
    m_dir = std::make_unique<ScopedWorkingDirectory>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<MainWindow>();
    m_form->show();
    // Tests that count paints, grab pixels or move the focus need a window that is really on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMainWindow::cleanup()
{
    // The window goes while the scripted dialogs and the working directory it may use still exist.
    m_form.reset();
    m_dialogs.reset();
    m_dir.reset();
    // Objects given to deleteLater() are freed only when this event is delivered; without it they
    // would be listed below as left over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing may outlive its window: no About window, box or dialog left.
    QStringList left;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        left << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                + widget->objectName();
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

// Reads the mode from the controls themselves, not from any state the window keeps, so a control
// that was forgotten in a mode change shows up here.
ModePattern TestMainWindow::currentPattern() const
{
    CircuitSheet &sheet = m_form->sheet();
    ModePattern p {};
    p.dimensions = sheet.qubitCount->isEnabled();
    // A disagreement only warns; the pattern goes on with the state of the qubit count.
    if (sheet.stepCount->isEnabled() != p.dimensions)
        qWarning("dimension selectors disagree");
    p.accept = control<QPushButton>("ButtonAccept")->isEnabled();
    p.run = control<QPushButton>("ButtonExport")->isEnabled();
    if (control<QToolButton>("ToolButton5")->isEnabled() != p.run
        || action("Run")->isEnabled() != p.run)
        p.run = !p.run; // reported as a mismatch below
    p.save = control<QToolButton>("ToolButton3")->isEnabled();
    if (action("Save1")->isEnabled() != p.save)
        p.save = !p.save;
    p.cells = sheet.cells[0].param->isEnabled();
    for (const SheetCell &cell : sheet.cells) {
        if (cell.param->isEnabled() != p.cells || cell.gate->isEnabled() != p.cells)
            qWarning("cells disagree");
    }
    return p;
}

// The counts are taken as raw text and not checked, so that modes() can write "two" as a qubit
// count for the file that Open has to refuse.
void TestMainWindow::writeCircuit(const QString &path, const QByteArray &qubits,
                                  const QByteArray &steps)
{
    Circuit circuit; // every other text empty
    circuit.qubitCount = qubits;
    circuit.stepCount = steps;
    WriteFileBytes(path, CircuitFileOf(circuit));
}

// Sets both answers first, because OpenClick() asks for confirmation and then for a file within
// the one call. They stay set afterwards, so a later step that needs another answer has to set it
// itself.
void TestMainWindow::openCircuit(const QString &path)
{
    m_dialogs->confirmAnswer = true;
    m_dialogs->nextFilePath = path;
    m_form->OpenClick();
}

void TestMainWindow::startsInSetupWithFocusInQubitCount()
{
    QCOMPARE(describe(currentPattern()), describe(kSetup));
    // The window's own focusWidget() is asked, not the application's, so the check holds even when
    // the desktop has not made the window active.
    QCOMPARE(m_form->focusWidget(), m_form->sheet().qubitCount);
    QCOMPARE(m_form->sheet().qubitCount->currentText(), QStringLiteral("1"));
    QCOMPARE(m_form->sheet().stepCount->currentText(), QStringLiteral("1"));
    QCOMPARE(m_form->defaultButton(), control<QPushButton>("ButtonAccept"));
    QCOMPARE(control<QProgressBar>("ProgressBar1")->value(), 0);
    for (const char *always : {"New1", "Open", "Exit1", "Resetall1", "About1"})
        QVERIFY2(action(always)->isEnabled(), always);
}

// The steps column is a list of words that modes() carries out from left to right in one window;
// an empty one checks the window as it starts.
void TestMainWindow::modes_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<ModePattern>("expected");

    QTest::newRow("start") << "" << kSetup;
    QTest::newRow("accept") << "accept" << kEditing;
    // The count "three" is refused with an error, and the window has to stay in Setup so that it
    // can be corrected.
    QTest::newRow("accept with bad count stays in setup") << "bad-accept" << kSetup;
    QTest::newRow("open") << "open" << kEditing;
    QTest::newRow("open of a bad file keeps setup, cells locked") << "open-bad" << kSetup;
    QTest::newRow("accept, new answered yes") << "accept new-yes" << kSetup;
    QTest::newRow("accept, new answered no") << "accept new-no" << kEditing;
    QTest::newRow("accept, reset all") << "accept reset" << kSetup;
    QTest::newRow("open, reset all") << "open reset" << kSetup;
    QTest::newRow("accept, open answered no") << "accept open-no" << kEditing;
    // A confirmed Open clears and locks the cells before its file dialog comes up. Cancelling
    // there leaves Run and Save enabled as in Editing, but the cells locked, a mix that is neither
    // kSetup nor kEditing.
    QTest::newRow("accept, open confirmed, cancelled")
        << "accept open-cancel" << ModePattern {false, false, true, true, false};
    // From Setup the same cancelled Open changes nothing, since Run and Save were not enabled
    // before it.
    QTest::newRow("setup, open confirmed, cancelled") << "open-cancel" << kSetup;
    QTest::newRow("accept, run, save") << "accept run save" << kEditing;
}

void TestMainWindow::modes()
{
    QFETCH(QString, steps);
    QFETCH(ModePattern, expected);

    const QString good = m_dir->filePath(QStringLiteral("good.orv"));
    const QString bad = m_dir->filePath(QStringLiteral("bad.orv"));
    writeCircuit(good, "2", "3");
    // The file is well formed apart from the qubit count, which is no number, so it is the count
    // that makes Open fail.
    writeCircuit(bad, "two", "3");

    // SkipEmptyParts makes the empty text of the "start" row give no step at all, instead of one
    // empty step that would end in QFAIL.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("accept")) {
            // The steps call the commands directly; that the menus, buttons and keys lead to them
            // is checked by everyTriggerRunsItsCommand().
            m_form->ButtonAcceptClick();
        } else if (step == QLatin1String("bad-accept")) {
            m_form->sheet().qubitCount->setEditText(QStringLiteral("three"));
            m_form->ButtonAcceptClick();
            // The recorded message has no full stop at its end; the real box shows one, as
            // realErrorReportBox() checks.
            QCOMPARE(m_dialogs->errors(),
                     QStringList {QStringLiteral("'three' is not a valid integer value")});
        } else if (step == QLatin1String("open")) {
            openCircuit(good);
        } else if (step == QLatin1String("open-bad")) {
            openCircuit(bad);
        } else if (step == QLatin1String("open-no")) {
            m_dialogs->confirmAnswer = false;
            m_form->OpenClick();
        } else if (step == QLatin1String("open-cancel")) {
            m_dialogs->confirmAnswer = true;
            // An empty path stands for a file dialog that was cancelled.
            m_dialogs->nextFilePath.clear();
            m_form->OpenClick();
        } else if (step == QLatin1String("new-yes") || step == QLatin1String("new-no")) {
            m_dialogs->confirmAnswer = step == QLatin1String("new-yes");
            m_form->New1Click();
        } else if (step == QLatin1String("reset")) {
            m_form->Resetall1Click();
        } else if (step == QLatin1String("run")) {
            m_form->RunClick();
        } else if (step == QLatin1String("save")) {
            m_dialogs->nextFilePath = m_dir->filePath(QStringLiteral("saved.orv"));
            m_form->Save1Click();
        } else {
            // A misspelled word in the data fails the row instead of being passed over.
            QFAIL(qPrintable(step));
        }
    }
    QCOMPARE(describe(currentPattern()), describe(expected));
    // Whatever the mode, these never change.
    for (Selector *reg : m_form->sheet().registers)
        QVERIFY(reg->isEnabled());
    for (const char *always : {"New1", "Open", "Exit1", "Resetall1"})
        QVERIFY2(action(always)->isEnabled(), always);
    QVERIFY(control<QToolButton>("ToolButton1")->isEnabled());
    QVERIFY(control<QToolButton>("ToolButton2")->isEnabled());
}

// A trigger is written as "kind:name". The kind says how it is set off and the name is an object
// name or, for "key", a key sequence.
void TestMainWindow::everyTriggerRunsItsCommand_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("command");

    QTest::newRow("File > New") << "action:New1"
                                << "new";
    QTest::newRow("ToolButton1") << "tool:ToolButton1"
                                 << "new";
    QTest::newRow("File > Open") << "action:Open"
                                 << "open";
    QTest::newRow("ToolButton2") << "tool:ToolButton2"
                                 << "open";
    QTest::newRow("File > Save As") << "action:Save1"
                                    << "save";
    QTest::newRow("Ctrl+S") << "key:Ctrl+S"
                            << "save";
    QTest::newRow("ToolButton3") << "tool:ToolButton3"
                                 << "save";
    QTest::newRow("File > Run") << "action:Run"
                                << "run";
    QTest::newRow("ToolButton5") << "tool:ToolButton5"
                                 << "run";
    QTest::newRow("ButtonExport") << "button:ButtonExport"
                                  << "run";
    QTest::newRow("File > Exit") << "action:Exit1"
                                 << "exit";
    QTest::newRow("Ctrl+X") << "key:Ctrl+X"
                            << "exit";
    QTest::newRow("Edit > Reset all") << "action:Resetall1"
                                      << "reset";
    QTest::newRow("ButtonAccept") << "button:ButtonAccept"
                                  << "accept";
}

void TestMainWindow::everyTriggerRunsItsCommand()
{
    QFETCH(QString, trigger);
    QFETCH(QString, command);

    CircuitSheet &sheet = m_form->sheet();
    // Accept is tested from Setup, where it is enabled; the other commands start from Editing with
    // one typed phase.
    if (command != QLatin1String("accept")) {
        m_form->ButtonAcceptClick(); // Editing: every command is available
        // The 7 serves several commands: New and Reset all must clear it, Run must export it, and
        // Exit must ask because of it.
        sheet.cells[0].param->setText(QStringLiteral("7"));
    }
    const QString circuit = m_dir->filePath(QStringLiteral("c.orv"));
    m_dialogs->confirmAnswer = true;
    m_dialogs->questionAnswer = DialogSeam::Answer::No; // close without saving
    // Used by Open as the file to read and by Save as the file to write. It is created beforehand
    // only for Open, so after Save its presence is the command's own doing.
    m_dialogs->nextFilePath = circuit;
    if (command == QLatin1String("open"))
        writeCircuit(circuit, "3", "2");

    const QString kind = trigger.section(QLatin1Char(':'), 0, 0);
    const QByteArray name = trigger.section(QLatin1Char(':'), 1).toLatin1();
    if (kind == QLatin1String("action")) {
        action(name.constData())->trigger();
    } else if (kind == QLatin1String("tool")) {
        QTest::mouseClick(control<QToolButton>(name.constData()), Qt::LeftButton);
    } else if (kind == QLatin1String("button")) {
        QTest::mouseClick(control<QPushButton>(name.constData()), Qt::LeftButton);
    } else {
        // Shortcuts work only in the active window. The key is sent to a focused phase field, the
        // place where a text field could take Ctrl+X or Ctrl+S for itself.
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        sheet.cells[0].param->setFocus();
        QTest::keySequence(sheet.cells[0].param, QKeySequence(QString::fromLatin1(name)));
    }

    if (command == QLatin1String("new")) {
        // One box exactly: a trigger connected twice would ask twice.
        QCOMPARE(m_dialogs->texts(QStringLiteral("confirmation")).size(), 1);
        QVERIFY(sheet.cells[0].param->text().isEmpty());
        QVERIFY(sheet.qubitCount->isEnabled());
    } else if (command == QLatin1String("open")) {
        // The window started at one qubit, so the 3 can only have come from the file.
        QCOMPARE(m_dialogs->informations(), QStringList {QStringLiteral("Load  done")});
        QCOMPARE(sheet.qubitCount->currentText(), QStringLiteral("3"));
    } else if (command == QLatin1String("save")) {
        QCOMPARE(m_dialogs->informations(),
                 QStringList {QStringLiteral("File ") + circuit + QStringLiteral(" created")});
        // The file begins with the two counts, each on a line ended by CR LF, here 1 and 1.
        QVERIFY(ReadFileBytes(circuit).startsWith("1\r\n1\r\n"));
    } else if (command == QLatin1String("run")) {
        // The accepted grid is 1 x 1, so the export holds one phase followed by a space.
        QCOMPARE(ReadFileBytes(m_dir->filePath(QStringLiteral("QuantPhase.txt"))),
                 QByteArray("7 "));
        QCOMPARE(sheet.cells[0].param->text(), QStringLiteral("7")); // still editing
        QVERIFY(!sheet.qubitCount->isEnabled());
    } else if (command == QLatin1String("exit")) {
        // The typed phase is not saved: asked first, answered No.
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_dialogs->texts(QStringLiteral("question")), QStringList {kSaveChanges});
        // The question is the only thing shown: answered No, Exit brings up neither a file dialog
        // nor a report.
        QCOMPARE(m_dialogs->shown.size(), 1);
    } else if (command == QLatin1String("reset")) {
        QVERIFY(m_dialogs->shown.isEmpty()); // never asks
        QVERIFY(sheet.cells[0].param->text().isEmpty());
        QVERIFY(sheet.qubitCount->isEnabled());
    } else if (command == QLatin1String("accept")) {
        QCOMPARE(control<StatusPanels>("StatusBar1")->panelText(0), QStringLiteral(" 1 x 1"));
        QVERIFY(sheet.cells[0].param->isEnabled());
    }
    // Exit is left out because its count of shown boxes above already rules out an error.
    if (command != QLatin1String("exit"))
        QVERIFY(m_dialogs->errors().isEmpty());
}

// Fills the grid, clears it by an Open that is confirmed and then cancelled, and runs. The exports
// show which parts of the sheet that road resets and which it keeps.
void TestMainWindow::runAfterACancelledOpenExportsTheClearedGrid()
{
    CircuitSheet &sheet = m_form->sheet();
    sheet.qubitCount->setEditText(QStringLiteral("2"));
    sheet.stepCount->setEditText(QStringLiteral("2"));
    m_form->ButtonAcceptClick();
    // Goes over the whole sheet, not just the accepted 2 x 2 part, so no cell starts out blank.
    for (SheetCell &cell : sheet.cells) {
        cell.param->setText(QStringLiteral("9"));
        cell.gate->setEditText(QStringLiteral("H"));
    }
    sheet.registers[1]->setEditText(QStringLiteral("|1>"));

    m_dialogs->confirmAnswer = true;
    m_dialogs->nextFilePath.clear(); // Yes, then cancel the dialog
    m_form->OpenClick();
    // Run stays enabled after the cancelled Open, as the matching row of modes_data() expects.
    QVERIFY(control<QPushButton>("ButtonExport")->isEnabled());
    m_form->RunClick();

    // The counts are kept: the export still covers 2 qubits and 2 steps.
    QCOMPARE(ReadFileBytes(m_dir->filePath(QStringLiteral("QuantLinstp.txt"))), QByteArray("2 2"));
    // Two registers, both back at NoP although the second was set to "|1>".
    QCOMPARE(ReadFileBytes(m_dir->filePath(QStringLiteral("QuantReg.txt"))),
             QByteArray("NoP NoP "));
    // 2 x 2 cells give four phases; the typed 9s are gone and each blank field is exported as 0.
    QCOMPARE(ReadFileBytes(m_dir->filePath(QStringLiteral("QuantPhase.txt"))),
             QByteArray("0 0 0 0 "));
    QCOMPARE(ReadFileBytes(m_dir->filePath(QStringLiteral("QuantGate.txt"))),
             QByteArray("0 0 0 0 "));
    // Run filled in four phases and four gates, one of each for every cell of the 2 x 2 grid.
    QCOMPARE(control<StatusPanels>("StatusBar1")->panelText(1),
             QStringLiteral("4 EDB and 4 CBB set to default"));
}

void TestMainWindow::droppedCircuitIsOpened_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("files"); // in the test's folder; "sub/" is a folder
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("answer"); // to Open's confirmation

    // The file lies in a subfolder so that the working directory has to change when it is opened,
    // and must not change otherwise.
    const QStringList one {QStringLiteral("sub/drop.orv")};
    QTest::newRow("on a phase field, Yes") << "phase" << one << true << true;
    QTest::newRow("on a gate, Yes") << "gate" << one << true << true;
    QTest::newRow("on the grid between cells, Yes") << "grid" << one << true << true;
    QTest::newRow("on a phase field, No") << "phase" << one << true << false;
    QTest::newRow("two circuit files: refused")
        << "phase" << QStringList {QStringLiteral("sub/drop.orv"), QStringLiteral("other.orv")}
        << false << true;
    QTest::newRow("a folder: refused")
        << "grid" << QStringList {QStringLiteral("sub/")} << false << true;
    QTest::newRow("a file of another kind: refused")
        << "phase" << QStringList {QStringLiteral("sub/notes.txt")} << false << true;
}

void TestMainWindow::droppedCircuitIsOpened()
{
    QFETCH(QString, target);
    QFETCH(QStringList, files);
    QFETCH(bool, accepted);
    QFETCH(bool, answer);

    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("sub"))));
    writeCircuit(m_dir->filePath(QStringLiteral("sub/drop.orv")), "3", "2");
    // Holds the same circuit as drop.orv, so a refusal can only come from its name.
    writeCircuit(m_dir->filePath(QStringLiteral("sub/notes.txt")), "3", "2");
    writeCircuit(m_dir->filePath(QStringLiteral("other.orv")), "4", "4");
    const QString before = QDir::currentPath();

    // Editing with a typed cell, which Yes clears and No keeps.
    CircuitSheet &sheet = m_form->sheet();
    m_form->ButtonAcceptClick();
    sheet.cells[0].param->setText(QStringLiteral("12"));
    // A real drag goes to the innermost widget under the pointer, which for a gate is the line
    // edit inside its list. A line edit takes dropped text by itself, and a list of URLs also
    // reads as text, so these targets show whether the window gets to the drop first.
    QWidget *onto = target == QLatin1String("phase") ? static_cast<QWidget *>(sheet.cells[0].param)
        : target == QLatin1String("gate")            ? sheet.cells[0].gate->lineEdit()
                                                     : control("GroupBox1");

    QMimeData data;
    QList<QUrl> urls;
    for (const QString &file : std::as_const(files))
        urls << QUrl::fromLocalFile(m_dir->filePath(file));
    data.setUrls(urls);
    const QPoint at = onto->rect().center();
    // All three actions are offered, as a file manager may do, so that the window has to choose
    // copying itself.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted)
        QCOMPARE(enter.dropAction(), Qt::CopyAction); // never moved away
    // Sent even when the drag was refused, which a real drag would not do, so that the drop is
    // shown to refuse the files by itself as well.
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    m_dialogs->confirmAnswer = answer;
    QApplication::sendEvent(onto, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    // A refused drop should bring up nothing, which cannot be waited for; this gives a box that
    // comes late the time to appear before the check.
    QTest::qWait(20);

    if (!accepted) {
        QVERIFY(m_dialogs->shown.isEmpty());
    } else {
        // Retried, because the window may ask only after the drop event has returned.
        QTRY_COMPARE(m_dialogs->texts(QStringLiteral("confirmation")),
                     QStringList {QString::fromLatin1(kConfirmNewText)});
    }
    const bool opened = accepted && answer;
    if (opened) {
        // As after Open's dialog: loaded, "Load  done", Editing, the file's
        // folder the working directory.
        QCOMPARE(m_dialogs->informations(), QStringList {QStringLiteral("Load  done")});
        QCOMPARE(sheet.qubitCount->currentText(), QStringLiteral("3"));
        QCOMPARE(sheet.stepCount->currentText(), QStringLiteral("2"));
        QVERIFY(sheet.cells[0].param->text().isEmpty());
        QCOMPARE(describe(currentPattern()), describe(kEditing));
        // Both sides are made canonical, since the working directory may be given with symbolic
        // links resolved.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(m_dir->filePath(QStringLiteral("sub"))).canonicalFilePath());
    } else {
        // Nothing changed, and no file name was typed into the field.
        QVERIFY(m_dialogs->informations().isEmpty());
        QCOMPARE(sheet.qubitCount->currentText(), QStringLiteral("1"));
        QCOMPARE(sheet.cells[0].param->text(), QStringLiteral("12"));
        QCOMPARE(sheet.cells[0].gate->currentText(), QString());
        QCOMPARE(describe(currentPattern()), describe(kEditing));
        // Neither a refusal nor a No may move the working directory to the folder of the dropped
        // file.
        QCOMPARE(QDir::currentPath(), before);
    }
    QVERIFY(m_dialogs->errors().isEmpty());
}

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    // The filter is dropped by Qt when the counter is destroyed, so a counter may go before the
    // widget it watches.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }

    int painted = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        painted += event->type() == QEvent::Paint;
        // False lets the event go on to the widget, which still paints as usual.
        return false;
    }
};

// Lets the event loop run in a file dialog, as the real one does.
class LoopingDialogs : public ScriptedDialogs
{
public:
    // The paint events that are waiting are delivered here, as the event loop of a real file
    // dialog would do; answered from the script alone, they would stay queued and a paint behind
    // the dialog would go unseen.
    bool runFileDialog(QFileDialog &dialog) override
    {
        QCoreApplication::processEvents();
        return ScriptedDialogs::runFileDialog(dialog);
    }
};

} // namespace

void TestMainWindow::openPaintsTheSheetOnce_data()
{
    // One-based numbers of the lines in the file that are made longer than the limit.
    QTest::addColumn<QList<int>>("longLines");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("how");
    QTest::newRow("Open") << QList<int>() << true << "open";
    // The line is replaced by one with a character too many, so a second box reports the cut. It
    // is not the line of the first cell's phase, which must still read 45 at the end.
    QTest::newRow("Open with cut lines: two boxes") << QList<int> {13} << true << "open";
    QTest::newRow("Open cancelled in its dialog") << QList<int>() << false << "open";
    QTest::newRow("a file dropped") << QList<int>() << true << "drop";
}

// Open paints the sheet once, when its last box is answered: not as it
// clears, nor behind the dialog and the boxes, which run the event loop;
// and then it shows the opened circuit (or, cancelled, the cleared sheet).
void TestMainWindow::openPaintsTheSheetOnce()
{
    QFETCH(QList<int>, longLines);
    QFETCH(bool, chosen);
    QFETCH(QString, how);
    // Reset first: a plain assignment would build the new object while the old one is still alive.
    m_dialogs.reset();
    m_dialogs = std::make_unique<LoopingDialogs>();

    Circuit circuit = BlankCircuit("2", "3");
    circuit.cells[0].phase = "45";
    // Splitting at '\n' leaves the '\r' at the end of each line, which is why a replaced line gets
    // one of its own before the lines are joined again.
    QByteArrayList lines = CircuitFileOf(circuit).split('\n');
    for (const int line : longLines)
        lines[line - 1] = QByteArray(kMaxTextLength + 1, '7') + '\r';
    const QString file = m_dir->filePath(QStringLiteral("painted.orv"));
    WriteFileBytes(file, lines.join('\n'));
    CircuitSheet &sheet = m_form->sheet();
    m_form->ButtonAcceptClick();
    sheet.cells[0].param->setText(QStringLiteral("12"));
    // Delivers the paints that Accept and the typed text asked for, so that the counters below
    // start from a settled window.
    QCoreApplication::processEvents();

    // The widget that holds the cells. Its paints and those of one field inside it are counted
    // apart, as either could be repainted without the other.
    QWidget *area = sheet.cells[0].param->parentWidget();
    const PaintCounter areaPaints(area);
    const PaintCounter cellPaints(sheet.cells[0].param);
    QList<int> paintedWhileShown;
    // Called for each dialog or box as it is shown. The loop is run as a real box would run it,
    // and the paints counted up to then are noted.
    m_dialogs->onShow = [&](const ScriptedDialogs::Shown &) {
        QCoreApplication::processEvents();
        paintedWhileShown << areaPaints.painted + cellPaints.painted;
    };
    m_dialogs->confirmAnswer = true;
    m_dialogs->nextFilePath = chosen ? file : QString();
    if (how == QLatin1String("open")) {
        m_form->OpenClick();
    } else {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QWidget *onto = control("GroupBox1");
        QDragEnterEvent enter(onto->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(onto, &enter);
        QDropEvent drop(onto->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(onto, &drop);
        // A drop may be opened only after its event has returned; the report at the end shows that
        // loading is over.
        QTRY_VERIFY(!m_dialogs->informations().isEmpty());
    }
    QCOMPARE(m_dialogs->errors(), QStringList());
    // One report for the load and one more if lines were cut; a cancelled Open reports nothing.
    QCOMPARE(m_dialogs->informations().size(), chosen ? 1 + int(!longLines.isEmpty()) : 0);
    // One entry for each dialog or box shown, all 0: nothing was painted until the last one was
    // answered.
    QCOMPARE(paintedWhileShown, QList<int>(m_dialogs->shown.size(), 0));
    QCoreApplication::processEvents();
    // Exactly one: 0 would mean that the window stayed stale, 2 that it was painted in between as
    // well.
    QCOMPARE(areaPaints.painted, 1);
    QCOMPARE(cellPaints.painted, 1);
    // Cancelled, the field shows neither the typed 12 nor the file's 45, because Open had already
    // cleared the sheet.
    QCOMPARE(sheet.cells[0].param->text(), chosen ? QStringLiteral("45") : QString());
    QCOMPARE(sheet.cells[0].param->isEnabled(), chosen);
}

void TestMainWindow::resetClearsTheMarks_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("Reset all") << "reset" << true;
    QTest::newRow("New answered Yes") << "new-yes" << true;
    QTest::newRow("New answered No") << "new-no" << false;
}

void TestMainWindow::resetClearsTheMarks()
{
    QFETCH(QString, command);
    QFETCH(bool, cleared);

    CircuitSheet &sheet = m_form->sheet();
    // One qubit and two steps, so that one Run leaves both kinds of marks: one on a blank cell and
    // one on a refused phase.
    sheet.stepCount->setEditText(QStringLiteral("2"));
    m_form->ButtonAcceptClick();
    sheet.cell(0, 1).param->setText(QStringLiteral("400"));
    sheet.cell(0, 1).gate->setEditText(QStringLiteral("zz"));
    m_form->RunClick(); // (0,0) filled in bold, (0,1) out of range
    // A SheetCell holds pointers to its controls, so these copies go on showing the live state
    // after the reset.
    const SheetCell filled = sheet.cell(0, 0);
    const SheetCell refused = sheet.cell(0, 1);
    // Checks that the marks are there at all; without this the rows that expect them gone would
    // pass on marks never made. The gate "zz" is replaced by Run, so it carries the same mark as a
    // blank one.
    QVERIFY(IsMarkedFilledByRun(filled.param) && IsMarkedFilledByRun(refused.gate)
            && IsMarkedRefusedPhase(refused.param));

    m_dialogs->confirmAnswer = command == QLatin1String("new-yes");
    if (command == QLatin1String("reset"))
        m_form->Resetall1Click();
    else
        m_form->New1Click();

    // Answered No, New has to leave the marks as they are, not only the texts.
    QCOMPARE(IsMarkedFilledByRun(filled.param), !cleared);
    QCOMPARE(IsMarkedFilledByRun(filled.gate), !cleared);
    QCOMPARE(IsMarkedFilledByRun(refused.gate), !cleared);
    QCOMPARE(IsMarkedRefusedPhase(refused.param), !cleared);
    // The refused 400 stays in its field for the user to correct, unless the sheet is cleared.
    QCOMPARE(refused.param->text().isEmpty(), cleared);
    QCOMPARE(sheet.cell(0, 1).param->isHidden(), false);
}

// The rule behind the rows: on the fuchsia of a refused field, the palette's text colour is kept
// if it is dark and replaced by black if it is not. The mid-grey row holds the case between the
// two.
void TestMainWindow::refusedPhaseReadsOnFuchsia_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text"); // of the palette
    QTest::addColumn<QColor>("expected"); // of the refused field

    QTest::newRow("light palette: its dark text")
        << QColor(239, 239, 239) << QColor(Qt::black) << QColor(Qt::black);
    QTest::newRow("light palette, a grey-black text kept")
        << QColor(239, 240, 241) << QColor(35, 38, 39) << QColor(35, 38, 39);
    QTest::newRow("dark palette: black, not near-white")
        << QColor(53, 53, 53) << QColor(240, 240, 240) << QColor(Qt::black);
    QTest::newRow("dark palette, a mid-grey text: black")
        << QColor(42, 42, 42) << QColor(160, 160, 160) << QColor(Qt::black);
}

void TestMainWindow::refusedPhaseReadsOnFuchsia()
{
    QFETCH(QColor, window);
    QFETCH(QColor, text);
    QFETCH(QColor, expected);

    // The palette belongs to the whole application and would carry over into later tests, so it is
    // kept here and put back at the end.
    const QPalette original = QApplication::palette();
    QPalette palette(text, window);
    palette.setColor(QPalette::Text, text);
    // The field's normal background follows the window colour: white for the light palettes, and
    // for the dark ones a shade darker than the window.
    palette.setColor(QPalette::Base, window.lightness() > 127 ? Qt::white : window.darker(130));
    QApplication::setPalette(palette);
    // Lets the widgets handle the palette change before Run marks the field on top of it.
    QCoreApplication::sendPostedEvents();

    CircuitSheet &sheet = m_form->sheet();
    m_form->ButtonAcceptClick();
    ParameterField *field = sheet.cells[0].param;
    field->setText(QStringLiteral("400"));
    m_form->RunClick();
    QVERIFY(IsMarkedRefusedPhase(field));
    const QPalette marked = field->palette();
    // Both groups, because a field in a window that is not active is drawn with the Inactive
    // colours.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(marked.color(group, QPalette::Base), QColor(255, 0, 255));
        QCOMPARE(marked.color(group, QPalette::Text), expected);
    }
    // Drawn so: of the pixels the text changes, the closest to the text's
    // colour is near it (the rest are its edges, blended with fuchsia).
    const QImage shot = field->grab().toImage();
    // Blocked so that nothing that listens to the field reacts to the text being taken out and put
    // back; the two pictures then differ by the text alone.
    field->blockSignals(true);
    field->setText(QString());
    const QImage empty = field->grab().toImage();
    field->setText(QStringLiteral("400"));
    field->blockSignals(false);
    // Four pixels from the right edge, well past the short "400", the plain background has to
    // show.
    QCOMPARE(shot.pixelColor(shot.width() - 4, shot.height() / 2), QColor(255, 0, 255));
    // Starts at the greatest possible distance, so that a text that was not drawn at all, with no
    // pixel changed, fails the check below.
    int nearest = 255;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (pixel == empty.pixelColor(x, y))
                continue;
            // The distance of a pixel is its largest difference in one channel. With black
            // expected, an edge pixel of (120, 0, 120) is 120 away and a pixel of the stroke at
            // (20, 0, 20) is 20 away, so 20 is kept.
            nearest = std::min(nearest,
                               std::max({qAbs(pixel.red() - expected.red()),
                                         qAbs(pixel.green() - expected.green()),
                                         qAbs(pixel.blue() - expected.blue())}));
        }
    }
    // 48 leaves room for smoothed strokes that nowhere reach the full colour.
    QVERIFY2(nearest <= 48, qPrintable(QString::number(nearest)));

    // A later Run that finds it in range gives the palette back whole.
    field->setText(QStringLiteral("40"));
    // 40 is in range where 400 was not, so this Run has to take the mark away.
    m_form->RunClick();
    QVERIFY(!IsMarkedRefusedPhase(field));
    // The palette's own text colour is back, also in the rows where black had replaced it.
    QCOMPARE(field->palette().color(QPalette::Text), text);
    QApplication::setPalette(original);
    QCoreApplication::sendPostedEvents();
}

// The road leads to a mode through the commands, focus names the control that gets Enter, and
// expected says what the key does. Which button is the default depends on the road taken, not on
// the mode alone.
void TestMainWindow::enterPressesTheDefaultButton_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("expected");

    QTest::newRow("setup: typed count, Enter accepts") << ""
                                                       << "qubits"
                                                       << "accepted";
    QTest::newRow("setup: Enter in an initial state accepts") << ""
                                                              << "register"
                                                              << "accepted";
    QTest::newRow("editing after accept: Enter in a phase runs") << "accept"
                                                                 << "phase"
                                                                 << "ran";
    QTest::newRow("editing after accept: Enter in a gate runs") << "accept"
                                                                << "gate"
                                                                << "ran";
    // Accept makes Run the default button, and Reset all does not undo that. In Setup Run is
    // disabled, so Enter finds a default button that it cannot press.
    QTest::newRow("accept then reset: Run is default but disabled") << "accept reset"
                                                                    << "qubits"
                                                                    << "nothing";
    QTest::newRow("accept then new: Run is default but disabled") << "accept new"
                                                                  << "qubits"
                                                                  << "nothing";
    // Open leads to Editing without making Run the default. Accept still is, and it is disabled
    // there.
    QTest::newRow("editing through open only: Accept is default but disabled") << "open"
                                                                               << "phase"
                                                                               << "nothing";
    // Accept never stopped being the default on this road; the reset only enables it again.
    QTest::newRow("open then reset: Accept is default again") << "open reset"
                                                              << "qubits"
                                                              << "accepted";
}

void TestMainWindow::enterPressesTheDefaultButton()
{
    QFETCH(QString, road);
    QFETCH(QString, focus);
    QFETCH(QString, expected);

    CircuitSheet &sheet = m_form->sheet();
    const QString circuit = m_dir->filePath(QStringLiteral("c.orv"));
    writeCircuit(circuit, "2", "2");
    for (const QString &step : road.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("accept"))
            m_form->ButtonAcceptClick();
        else if (step == QLatin1String("reset"))
            m_form->Resetall1Click();
        else if (step == QLatin1String("new"))
            m_form->New1Click();
        else if (step == QLatin1String("open"))
            openCircuit(circuit);
    }
    m_dialogs->shown.clear();

    QWidget *target = nullptr;
    if (focus == QLatin1String("qubits")) {
        target = sheet.qubitCount;
        sheet.qubitCount->setFocus();
        // The typed 2 then replaces the 1 instead of being added to it.
        sheet.qubitCount->lineEdit()->selectAll();
        QTest::keyClicks(sheet.qubitCount, QStringLiteral("2"));
        QCOMPARE(sheet.qubitCount->currentText(), QStringLiteral("2"));
    } else if (focus == QLatin1String("register")) {
        target = sheet.registers[0];
    } else if (focus == QLatin1String("phase")) {
        target = sheet.cells[0].param;
    } else {
        target = sheet.cells[0].gate;
    }
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);

    const QString panel0 = control<StatusPanels>("StatusBar1")->panelText(0);
    if (expected == QLatin1String("accepted")) {
        QVERIFY(!sheet.qubitCount->isEnabled());
        // Only the end is compared, as the qubit count differs by row: " 2 x 1" after the typed
        // count and " 1 x 1" from the initial state field.
        QVERIFY(panel0.endsWith(QLatin1String(" x 1")));
    } else if (expected == QLatin1String("ran")) {
        QCOMPARE(panel0, QStringLiteral("Export to text files done"));
    } else {
        // Neither text may show: not the one of a Run, nor the one of an accepted grid with one
        // step.
        QVERIFY(panel0 != QLatin1String("Export to text files done"));
        QVERIFY(!panel0.endsWith(QLatin1String(" x 1")));
    }
    // Enter never inserts a typed text into a list.
    QCOMPARE(sheet.qubitCount->count(), 8);
    // An editable QComboBox adds the typed text to its list on Enter unless its insert policy
    // forbids it, so the counts must stay those of the lists as built.
    QCOMPARE(sheet.cells[0].gate->count(), 9);
}

void TestMainWindow::enterOnAFocusedButtonPressesThatButton()
{
    // Editing reached through Open only: Accept stays the default button, but
    // a focused Run button takes Enter itself.
    const QString circuit = m_dir->filePath(QStringLiteral("c.orv"));
    writeCircuit(circuit, "1", "1");
    openCircuit(circuit);
    auto *run = control<QPushButton>("ButtonExport");
    run->setFocus();
    QTest::keyClick(run, Qt::Key_Return);
    QCOMPARE(control<StatusPanels>("StatusBar1")->panelText(0),
             QStringLiteral("Export to text files done"));
    // The focus lends Enter to the Run button without making it the window's default.
    QCOMPARE(m_form->defaultButton(), control<QPushButton>("ButtonAccept"));
}

// Ctrl+X is also the Cut key of a text field. Here the window's Exit has to win over it, even with
// the field focused and its text selected.
void TestMainWindow::ctrlXExitsFromAParameterField()
{
    m_form->ButtonAcceptClick();
    ParameterField *field = m_form->sheet().cells[0].param;
    field->setText(QStringLiteral("123"));
    // With nothing selected Cut would change nothing, and the last check on the text would prove
    // nothing.
    field->selectAll();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    field->setFocus();
    m_dialogs->questionAnswer = DialogSeam::Answer::No;
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(field->text(), QStringLiteral("123")); // not cut
    QCOMPARE(m_dialogs->texts(QStringLiteral("question")), QStringList {kSaveChanges});
}

void TestMainWindow::ctrlSSavesOnlyInEditing()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    const QString circuit = m_dir->filePath(QStringLiteral("c.orv"));
    Selector *qubits = m_form->sheet().qubitCount;
    qubits->setFocus();
    // Set before the first key as well, so that a Save let through in Setup would really write the
    // file and be caught.
    m_dialogs->nextFilePath = circuit;
    QTest::keyClick(qubits, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(m_dialogs->shown.isEmpty());
    QVERIFY(!QFile::exists(circuit));

    // The same key saves once Accept has enabled the command.
    m_form->ButtonAcceptClick();
    ParameterField *field = m_form->sheet().cells[0].param;
    field->setFocus();
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(circuit));
}

// Each control is paired with each key, 6 * 10 rows, and has to keep its text. A last row with
// Shift shows that keys sent this way do arrive.
void TestMainWindow::altTypesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<char>("key");
    // Passed as an int and turned back into Qt::KeyboardModifiers by the test.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected"); // the control's text afterwards, "" for a button

    const struct
    {
        const char *name;
        char key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Alt+F", 'f', Qt::AltModifier},
        {"Alt+Shift+F", 'F', Qt::AltModifier | Qt::ShiftModifier},
        {"Alt+7", '7', Qt::AltModifier},
        {"Alt+-", '-', Qt::AltModifier},
        {"Alt+.", '.', Qt::AltModifier},
        {"Alt+Space", ' ', Qt::AltModifier},
        {"Meta+F", 'f', Qt::MetaModifier},
        {"Meta+4", '4', Qt::MetaModifier},
        // Here AltGr is a level shift of its own; Ctrl+Alt would type the
        // plain key.
        {"Ctrl+Alt+7", '7', Qt::ControlModifier | Qt::AltModifier},
        {"Ctrl+Alt+.", '.', Qt::ControlModifier | Qt::AltModifier},
    };
    // Each control holds a text that the key would extend.
    const struct
    {
        const char *name;
        const char *text;
    } controls[] = {
        {"phase", "12"},      {"gate", "Ph"},           {"register", "NoP"},
        {"qubit count", "1"}, {"gate, list open", "H"}, {"Accept", ""},
    };
    for (const auto &control : controls) {
        for (const auto &key : keys) {
            QTest::addRow("%s, %s", control.name, key.name)
                << QString::fromLatin1(control.name) << key.key << int(key.modifiers)
                << QString::fromLatin1(control.text);
        }
    }
    // The counterpart of the other rows: Shift alone does type, so "12" becomes "12-".
    QTest::newRow("phase, Shift types") << "phase" << '-' << int(Qt::ShiftModifier) << "12-";
}

void TestMainWindow::altTypesNothing()
{
    QFETCH(QString, kind);
    QFETCH(char, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);

    CircuitSheet &sheet = m_form->sheet();
    // Accept and the qubit count are enabled only in Setup, the cells only in Editing.
    if (kind != QLatin1String("Accept") && kind != QLatin1String("qubit count"))
        m_form->ButtonAcceptClick();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

    QWidget *target = nullptr;
    // Reads the text when called, so that one comparison at the end serves text fields, lists and
    // the button alike.
    std::function<QString()> text;
    if (kind == QLatin1String("phase")) {
        ParameterField *field = sheet.cells[0].param;
        field->setText(QStringLiteral("12"));
        target = field;
        text = [field] { return field->text(); };
    } else if (kind == QLatin1String("Accept")) {
        target = control<QPushButton>("ButtonAccept");
        text = [] { return QString(); };
    } else {
        Selector *selector = kind == QLatin1String("register") ? sheet.registers[0]
            : kind == QLatin1String("qubit count")             ? sheet.qubitCount
                                                               : sheet.cells[0].gate;
        // The register and the qubit count already hold NoP and 1 from the start; only a gate has
        // to be given its text.
        if (kind == QLatin1String("gate"))
            selector->setEditText(QStringLiteral("Ph"));
        if (kind == QLatin1String("gate, list open"))
            selector->chooseItem(1); // H
        target = selector;
        text = [selector] { return selector->currentText(); };
    }
    target->setFocus();
    // Puts the cursor at the end with nothing selected: a key let through then extends the text,
    // where with a selection it would replace it.
    if (auto *selector = qobject_cast<Selector *>(target))
        selector->lineEdit()->end(false);
    if (kind == QLatin1String("gate, list open")) {
        auto *selector = static_cast<Selector *>(target);
        selector->showPopup();
        QTRY_VERIFY(selector->view()->isVisible());
        // While the list is open the keys go to its view, where a letter could pick another item
        // instead of typing.
        target = selector->view();
    }

    QTest::keyClick(target, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(text(), expected);
    if (kind == QLatin1String("gate, list open")) {
        sheet.cells[0].gate->hidePopup();
        // Closing the list must not take over an item that the key might have moved to.
        QCOMPARE(text(), expected);
    }
    // Nothing was pressed either: Setup stays Setup, no box was shown.
    if (kind == QLatin1String("Accept") || kind == QLatin1String("qubit count"))
        QVERIFY(sheet.qubitCount->isEnabled());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestMainWindow::menusKeepTheirAltKeys()
{
    m_form->ButtonAcceptClick();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    ParameterField *field = m_form->sheet().cells[0].param;
    field->setFocus();
    // Sent straight to the field, which must not type the letter of the File menu.
    QTest::keyClick(field, 'f', Qt::AltModifier);
    QVERIFY(field->text().isEmpty());

    // An open menu takes Alt with an item's letter.
    auto *file = control<QMenu>("File1");
    // Opened by a call rather than by Alt+F, so what follows depends only on how the open menu
    // treats its keys.
    file->popup(m_form->mapToGlobal(QPoint(0, 0)));
    QTRY_VERIFY(file->isVisible());
    // Answered No, so the window stays in Editing for the Ctrl+S below.
    m_dialogs->confirmAnswer = false;
    QTest::keyClick(file, 'n', Qt::AltModifier);
    // The box shows that Alt+N reached the menu and set off New.
    QCOMPARE(m_dialogs->texts(QStringLiteral("confirmation")), QStringList {kConfirmNew});
    QTRY_VERIFY(!file->isVisible());

    // The shortcuts still come first.
    const QString circuit = m_dir->filePath(QStringLiteral("c.orv"));
    m_dialogs->confirmAnswer = true;
    m_dialogs->nextFilePath = circuit;
    // The menu was a window of its own, so the main window is made active again before a shortcut
    // is tried.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(circuit));
}

void TestMainWindow::realConfirmationBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("reset");
    QTest::newRow("Escape counts as No") << int(Qt::Key_Escape) << false;
    QTest::newRow("Enter presses Yes, the default") << int(Qt::Key_Return) << true;
    QTest::newRow("N presses No") << int(Qt::Key_N) << false;
    QTest::newRow("Y presses Yes") << int(Qt::Key_Y) << true;
}

void TestMainWindow::realConfirmationBox()
{
    QFETCH(int, key);
    QFETCH(bool, reset);

    m_dialogs.reset(); // the real boxes
    m_form->ButtonAcceptClick();
    m_form->sheet().cells[0].param->setText(QStringLiteral("5"));

    QString caption, text;
    bool answered = false;
    // Queued before New1Click(), which does not return until the box is answered: the timer fires
    // in the event loop that the box runs.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        QCOMPARE(box->icon(), QMessageBox::Question);
        QCOMPARE(box->buttons().size(), 2);
        // The & marks the letter that presses the button, on which the rows for Y and N rely.
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("&Yes"));
        QCOMPARE(box->escapeButton()->text(), QStringLiteral("&No"));
        QTest::keyClick(box, Qt::Key(key));
        // Set last: a failed check leaves only this lambda, so the flag tells the test outside
        // that all the checks were reached.
        answered = true;
    });
    m_form->New1Click();
    QTRY_VERIFY(answered);
    QCOMPARE(caption, QStringLiteral("Confirm"));
    QCOMPARE(text, kConfirmNew);
    // The typed 5 is gone after Yes and still there after No.
    QCOMPARE(m_form->sheet().cells[0].param->text().isEmpty(), reset);
    // Put back so that the window has scripted answers again when cleanup() takes it down.
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestMainWindow::realErrorReportBox()
{
    m_dialogs.reset();
    // The error report takes its caption from the application's name.
    QApplication::setApplicationName(QStringLiteral("Calvex"));
    m_form->sheet().qubitCount->setEditText(QStringLiteral("abc"));
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // The values are copied out while the box exists; it may be gone once ButtonAcceptClick()
    // returns.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        QTest::keyClick(box, Qt::Key_Return);
    });
    m_form->ButtonAcceptClick();
    QCOMPARE(caption, QStringLiteral("Calvex"));
    // The real box ends the message with a full stop, which the errors recorded by ScriptedDialogs
    // do not have.
    QCOMPARE(text, QStringLiteral("'abc' is not a valid integer value."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(m_form->sheet().qubitCount->isEnabled()); // still Setup, the program goes on
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

// A window closed by the desktop while its box is open takes the box with
// it; the box must not be deleted a second time when exec() returns.
void TestMainWindow::aBoxWhoseParentDiesIsFreedOnce()
{
    m_dialogs.reset();
    auto *parent = new QWidget;
    // A QPointer turns null when its object is destroyed, so it can be asked safely after the box
    // has gone with its parent.
    QPointer<QMessageBox> shown;
    bool sawBox = false;
    QTimer::singleShot(0, this, [&] {
        shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        sawBox = !shown.isNull();
        // Takes the box with it, as its child, while the box's own event loop is still running
        // further up the stack.
        delete parent;
    });
    ShowInformation(parent, QStringLiteral("Load  done"));
    // Without this the null pointer checked below could also mean that no box was ever found.
    QVERIFY(sawBox);
    QVERIFY(shown.isNull());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestMainWindow::boxesShowTheirCaptions_data()
{
    QTest::addColumn<QString>("kind");
    // An empty caption leaves the application's name as it is, as only the error report shows it.
    QTest::addColumn<QString>("caption"); // of the error report: the application's title
    QTest::addColumn<QString>("text");

    QTest::newRow("information over a short text") << "information"
                                                   << ""
                                                   << "Load  done";
    QTest::newRow("confirmation") << "confirmation"
                                  << "" << kConfirmNew;
    QTest::newRow("question") << "question"
                              << ""
                              << "The circuit has changes that are not saved. Save them before "
                                 "closing?";
    QTest::newRow("error report, short message") << "error"
                                                 << "Calvex"
                                                 << "File not found";
    // The message alone would make a box narrower than its title, so the width has to come from
    // the caption.
    QTest::newRow("error report, a long title over a short message")
        << "error"
        << "Calvex, a program with a title longer than its message"
        << "I/O error 5";
}

void TestMainWindow::boxesShowTheirCaptions()
{
    QFETCH(QString, kind);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    const QString application = QApplication::applicationName();
    if (!caption.isEmpty())
        QApplication::setApplicationName(caption);
    // The box belongs to this pointer although the window is its parent; deleted here first, it
    // takes itself off the window's children.
    std::unique_ptr<QMessageBox> box(
        kind == QLatin1String("information")        ? MakeInformationBox(m_form.get(), text)
            : kind == QLatin1String("confirmation") ? MakeConfirmationBox(m_form.get(), text)
            : kind == QLatin1String("question")     ? MakeQuestionBox(m_form.get(), text)
                                                    : MakeErrorReportBox(m_form.get(), text));
    // Given back as soon as the box is made, which therefore has to have taken its caption by
    // then.
    QApplication::setApplicationName(application);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));

    // Room for the caption in a bold title font, with an icon and three
    // buttons beside it; the text still shows whole.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // Four times the font's height stands for the icon and the three buttons. For a caption 300
    // pixels wide in a font 20 high, the width has to be at least 380.
    QVERIFY(BoxWidthForCaption(box->windowTitle())
            >= title.horizontalAdvance(box->windowTitle()) + 4 * title.height());
    QVERIFY2(box->width() >= BoxWidthForCaption(box->windowTitle()),
             qPrintable(QString::number(box->width())));
    // The object name that Qt gives the label with a message box's text.
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(box->text())
            || label->wordWrap());
    // Keeps a long text from being wrapped into a narrow, tall box.
    QVERIFY(box->height() < 200);
}

// Rectangles are x, y, width, height in the client area. The grid has a pitch of 56 pixels both
// ways, with qubit 0 in the bottom row.
void TestMainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");

    QTest::newRow("ToolBar1") << "ToolBar1" << QRect(0, 0, 986, 29);
    QTest::newRow("ButtonExport") << "ButtonExport" << QRect(120, 48, 57, 25);
    QTest::newRow("Label1") << "Label1" << QRect(200, 40, 76, 13);
    QTest::newRow("ComboBoxNQB") << "ComboBoxNQB" << QRect(208, 56, 49, 21);
    QTest::newRow("Label2") << "Label2" << QRect(288, 40, 89, 13);
    QTest::newRow("ComboBoxCS") << "ComboBoxCS" << QRect(304, 56, 49, 21);
    QTest::newRow("ButtonAccept") << "ButtonAccept" << QRect(392, 48, 57, 25);
    QTest::newRow("ProgressBar2") << "ProgressBar2" << QRect(544, 80, 150, 16);
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(80, 104, 905, 465);
    QTest::newRow("StatusBar1") << "StatusBar1" << QRect(0, 574, 986, 19);
    QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(448, 576, 105, 18);
    QTest::newRow("ComboBoxReg0") << "ComboBoxReg0" << QRect(16, 520, 49, 21);
    // Seven rows above ComboBoxReg0: 520 - 7 * 56 = 128.
    QTest::newRow("ComboBoxReg7") << "ComboBoxReg7" << QRect(16, 128, 49, 21);
    QTest::newRow("ComboBox1 (0,0)") << "ComboBox1" << QRect(88, 512, 49, 21);
    QTest::newRow("Edit1 (0,0)") << "Edit1" << QRect(88, 536, 33, 21);
    // The last of 16 steps: 88 + 15 * 56 = 928.
    QTest::newRow("ComboBox16 (0,15)") << "ComboBox16" << QRect(928, 512, 49, 21);
    QTest::newRow("Edit17 (1,0)") << "Edit17" << QRect(88, 480, 33, 21);
    // Cells are numbered from 1 along the steps, 16 to a qubit: 2 * 16 + 4 + 1 = 37. Its place is
    // 88 + 4 * 56 = 312 across and 512 - 2 * 56 = 400 down.
    QTest::newRow("ComboBox37 (2,4)") << "ComboBox37" << QRect(312, 400, 49, 21);
    QTest::newRow("ComboBox113 (7,0)") << "ComboBox113" << QRect(88, 120, 49, 21);
    // The far corner, 7 * 16 + 15 + 1 = 128, so the numbering and the pitch are pinned at both
    // ends.
    QTest::newRow("Edit128 (7,15)") << "Edit128" << QRect(928, 144, 33, 21);
}

void TestMainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    // Searched here rather than with control(), so that a missing name fails its own row and not
    // the whole program.
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // In client coordinates: the client area starts below the menu bar.
    QCOMPARE(widget->parentWidget(), m_form->clientArea());
    QCOMPARE(widget->geometry(), place);
}

void TestMainWindow::gridControlsNeverOverlap()
{
    CircuitSheet &sheet = m_form->sheet();
    // The largest grid, so that every cell is visible at once.
    sheet.qubitCount->setEditText(QStringLiteral("8"));
    sheet.stepCount->setEditText(QStringLiteral("16"));
    m_form->ButtonAcceptClick();

    QList<QWidget *> grid;
    for (Selector *reg : sheet.registers)
        grid << reg;
    for (const SheetCell &cell : sheet.cells)
        grid << cell.param << cell.gate;
    // The cells and the group box share one parent, as layout() checks, so their rectangles
    // compare without any mapping.
    const QRect groupArea = control("GroupBox1")->geometry();
    for (qsizetype i = 0; i < grid.size(); ++i) {
        QVERIFY2(grid[i]->isVisible(), qPrintable(grid[i]->objectName()));
        QVERIFY(grid[i]->isEnabled()
                || grid[i]->objectName().startsWith(QLatin1String("ComboBoxReg")));
        if (!grid[i]->objectName().startsWith(QLatin1String("ComboBoxReg")))
            QVERIFY2(groupArea.contains(grid[i]->geometry()), qPrintable(grid[i]->objectName()));
        // Starts after i, so each pair is compared once and no control with itself. With 8
        // registers and 128 cells that is 264 controls and 34716 pairs.
        for (qsizetype j = i + 1; j < grid.size(); ++j) {
            QVERIFY2(!grid[i]->geometry().intersects(grid[j]->geometry()),
                     qPrintable(grid[i]->objectName() + QLatin1Char('/') + grid[j]->objectName()));
        }
    }
}

void TestMainWindow::captionsFitTheirControls()
{
    for (const char *name : {"Label1", "Label2"}) {
        auto *label = control<QLabel>(name);
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), name);
        QVERIFY2(label->fontMetrics().height() <= label->height(), name);
    }
    for (const char *name : {"ButtonAccept", "ButtonExport"}) {
        auto *button = control<QPushButton>(name);
        QVERIFY2(button->sizeHint().width() <= button->width() + 30,
                 name); // Qt's hint has a large minimum
        // Leaves 8 pixels for the button's frame around the caption.
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width(),
                 name);
    }
    auto *status = control<StatusPanels>("StatusBar1");
    // The text that Run puts there, set directly so that no export is needed to measure it.
    status->setPanelText(0, QStringLiteral("Export to text files done"));
    QVERIFY(status->panel(0)->fontMetrics().horizontalAdvance(status->panelText(0))
            <= status->panel(0)->contentsRect().width());
}

void TestMainWindow::listsShowItemsThirteenPixelsHigh()
{
    CircuitSheet &sheet = m_form->sheet();
    m_form->ButtonAcceptClick();
    for (Selector *selector : {sheet.stepCount, sheet.registers[0], sheet.cells[0].gate}) {
        // The step count is disabled in Editing and would not take part as a user could use it, so
        // it is enabled by hand.
        selector->setEnabled(true);
        selector->showPopup();
        QAbstractItemView *list = selector->view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->visualRect(list->model()->index(0, 0)).height(), 13);
        // Every item shows at once, no scrolling.
        QCOMPARE(selector->maxVisibleItems(), selector->count());
        // Closed before the next list opens, so that only one popup is up at a time.
        selector->hidePopup();
    }
}

void TestMainWindow::windowIsFixedAndMinimisable()
{
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    QCOMPARE(m_form->clientArea()->size(), QSize(986, 593));
    // The menu bar's height depends on the style and font, so it is added as measured; the client
    // area below it stays 593 high.
    QCOMPARE(m_form->size().height(), 593 + m_form->menuBar()->height());
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Calvex (ORV)"));
    QVERIFY(!m_form->windowIcon().isNull());
    const QList<QSize> sizes = m_form->windowIcon().availableSizes();
    for (int size : {16, 24, 32, 48, 64})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));

    QMenu *file = control<QMenu>("File1");
    // Separators are written as "-", so that one comparison covers both the order of the items and
    // their grouping.
    QStringList items;
    for (QAction *a : file->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items,
             (QStringList {QStringLiteral("&New"), QStringLiteral("&Save As..."),
                           QStringLiteral("&Open..."), QStringLiteral("-"), QStringLiteral("&Run"),
                           QStringLiteral("-"), QStringLiteral("E&xit")}));
    QMenu *edit = control<QMenu>("Edit1");
    // Reset all and a separator after it.
    QCOMPARE(edit->actions().size(), 2);
    QVERIFY(edit->actions().last()->isSeparator());
    QVERIFY(!edit->separatorsCollapsible()); // the trailing separator shows
    QCOMPARE(action("Save1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(action("Exit1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
    QCOMPARE(control<QToolButton>("ToolButton5")->toolTip(), QStringLiteral("Run (Export to txt)"));
}

void TestMainWindow::aboutWindow()
{
    QAction *aboutAction = action("About1");
    aboutAction->trigger();
    AboutWindow *aboutWindow = m_form->aboutWindow();
    QVERIFY(aboutWindow);
    QVERIFY(aboutWindow->isVisible());
    QVERIFY(!aboutWindow->isModal());
    QVERIFY(aboutWindow->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(aboutWindow->windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(aboutWindow->windowTitle(), QStringLiteral("About ORV"));
    QCOMPARE(aboutWindow->size(), QSize(333, 249));
    // The one version of the build, as the window and the application show it.
    auto *version = aboutWindow->findChild<QLabel *>(QStringLiteral("Label2"));
    QVERIFY(version);
    QCOMPARE(version->text(), QStringLiteral("Version ") + QLatin1String(CALVEX_VERSION));
    // The command stays disabled while the window is open, so it cannot be opened twice.
    QVERIFY(!aboutAction->isEnabled());
    // The main window stays usable.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Accept has to work with About still open, which a modal window would prevent.
    m_form->ButtonAcceptClick();
    QVERIFY(m_form->sheet().cells[0].param->isEnabled());

    auto *ok = aboutWindow->findChild<QPushButton *>(QStringLiteral("Button1"));
    QVERIFY(ok && ok->isDefault());
    QTest::mouseClick(ok, Qt::LeftButton);
    // Retried, as the window may be freed only when the event loop runs again.
    QTRY_VERIFY(!m_form->aboutWindow());
    QVERIFY(aboutAction->isEnabled());

    // A second opening has to work after the first window is gone.
    aboutAction->trigger(); // shown again
    QVERIFY(m_form->aboutWindow() && m_form->aboutWindow()->isVisible());
}

// Closed with close() instead of its OK button, About leaves its command disabled although the
// window is gone; the OK button in aboutWindow() enables it again.
void TestMainWindow::aboutClosedByCloseBoxKeepsCommandDisabled()
{
    action("About1")->trigger();
    QVERIFY(m_form->aboutWindow()->close());
    QTRY_VERIFY(!m_form->aboutWindow());
    QVERIFY(!action("About1")->isEnabled());
}

void TestMainWindow::escapeDoesNotCloseAbout()
{
    // It has no Cancel button.
    action("About1")->trigger();
    AboutWindow *aboutWindow = m_form->aboutWindow();
    QTest::keyClick(aboutWindow, Qt::Key_Escape);
    // Gives a close that was only queued the chance to happen before the window is looked at.
    QCoreApplication::processEvents();
    QVERIFY(m_form->aboutWindow() && m_form->aboutWindow()->isVisible());
    QVERIFY(!action("About1")->isEnabled());
}

// The shortcuts belong to the main window's menus, yet the keys are pressed on a button of another
// top-level window, which is the active one at that moment.
void TestMainWindow::menuShortcutsWorkFromAbout()
{
    const QString circuit = m_dir->filePath(QStringLiteral("c.orv"));
    m_form->ButtonAcceptClick();
    action("About1")->trigger();
    AboutWindow *aboutWindow = m_form->aboutWindow();
    aboutWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(aboutWindow));
    auto *ok = aboutWindow->findChild<QPushButton *>(QStringLiteral("Button1"));

    m_dialogs->nextFilePath = circuit;
    QTest::keyClick(ok, Qt::Key_S, Qt::ControlModifier);
    // The file shows that Ctrl+S reached the main window and saved its circuit.
    QVERIFY(QFile::exists(circuit));

    QTest::keyClick(ok, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!m_form->isVisible());
    // Either state will do: About may already be freed or only hidden once the main window has
    // closed.
    QTRY_VERIFY(!m_form->aboutWindow() || !m_form->aboutWindow()->isVisible());
}

// The widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
