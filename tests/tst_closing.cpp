// Closing asks before work is lost, and only then: every way of closing,
// after every kind of change, with every answer, and what is on disk after.

#include "commands/Commands.h"
#include "files/CircuitFile.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "support/CircuitFiles.h"
#include "support/FolderSnapshot.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The texts of the boxes, as the user reads them.
const QString kSaveChanges
    = QStringLiteral("The circuit has changes that are not saved. Save them before closing?");

using Answer = DialogSeam::Answer;

// How each answer to the question is given; the dialogs and prompts of a
// save that follows Yes are answered as the row says.
enum class Reply { NotAsked, YesSaved, YesCancelled, YesFailed, No, Cancel };

struct Change
{
    const char *name;
    const char *steps;
    bool unsaved;
};

// Steps: accept, type (a phase in cell (0,0)), untype (its last character
// removed), state (an initial state chosen), count (a qubit count that is no
// integer), run, save, open, open-every-byte (a file with every byte, counts
// not in plain decimal and a cut line), new, reset, open-cancel (Open
// confirmed, its dialog cancelled).
const Change kChanges[] = {
    {"no change", "", false},
    {"dimensions accepted: the hidden gates become I", "accept", true},
    {"a phase typed", "accept type", true},
    {"saved, a phase typed, then deleted", "accept save type untype", false},
    {"an initial state chosen in Setup", "state", true},
    {"a qubit count that is no integer", "count", true},
    {"Run's fills", "accept run", true},
    {"typed, then saved", "accept type save", false},
    {"typed after a save", "accept type save type", true},
    {"opened", "open", false},
    {"opened: every byte, counts no save writes, a cut line", "open-every-byte", false},
    {"typed after an open", "open type", true},
    {"typed, then New", "accept type new", false},
    {"typed, then Reset all", "accept type reset", false},
    {"typed, Open confirmed and cancelled: the start's empty sheet", "accept type open-cancel",
     false},
};

const struct
{
    const char *name;
    Reply reply;
} kReplies[] = {
    {"Yes, saved", Reply::YesSaved},
    {"Yes, dialog cancelled", Reply::YesCancelled},
    {"Yes, save failed", Reply::YesFailed},
    {"No", Reply::No},
    {"Cancel", Reply::Cancel},
};

const char *const kTriggers[] = {"File > Exit", "Ctrl+X", "close event", "session end"};

// Runs answer on the modal dialog of type T as soon as one is shown.
template<typename T>
void whenModal(const std::function<void(T *)> &answer)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            answer(dialog);
        }
    });
    poll->start();
}

} // namespace

Q_DECLARE_METATYPE(Reply)

class TestClosing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void closingRules_data();
    void closingRules();
    void sessionEndAnswersTheCloseThatFollows_data();
    void sessionEndAnswersTheCloseThatFollows();
    void sessionThatLetsNobodyAskEnds();
    void realQuestionBox_data();
    void realQuestionBox();
    void questionShowsAboveTheAboutWindow_data();
    void questionShowsAboveTheAboutWindow();

private:
    void apply(const QString &steps);
    bool trigger(const QString &how);
    QAction *action(const char *name) const
    {
        return m_form->findChild<QAction *>(QLatin1String(name));
    }

    std::unique_ptr<ScopedWorkingDirectory> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_form;
};

void TestClosing::init()
{
    m_dir = std::make_unique<ScopedWorkingDirectory>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<MainWindow>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestClosing::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
    m_dir.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestClosing::apply(const QString &steps)
{
    CircuitSheet &sheet = m_form->sheet();
    const QString circuit = m_dir->filePath(QStringLiteral("opened.orv"));
    m_dialogs->confirmAnswer = true;
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("accept")) {
            m_form->ButtonAcceptClick();
        } else if (step == QLatin1String("type") || step == QLatin1String("untype")) {
            ParameterField *field = sheet.cells[0].param;
            field->setFocus();
            field->end(false);
            if (step == QLatin1String("type"))
                QTest::keyClicks(field, QStringLiteral("7"));
            else
                QTest::keyClick(field, Qt::Key_Backspace);
        } else if (step == QLatin1String("state")) {
            sheet.registers[3]->chooseItem(2);
        } else if (step == QLatin1String("count")) {
            sheet.qubitCount->setEditText(QStringLiteral("abc"));
        } else if (step == QLatin1String("run")) {
            m_form->RunClick();
        } else if (step == QLatin1String("save")) {
            m_dialogs->nextFilePath = m_dir->filePath(QStringLiteral("saved.orv"));
            m_form->Save1Click();
        } else if (step == QLatin1String("open")) {
            Circuit opened;
            opened.qubitCount = "2";
            opened.stepCount = "3";
            opened.states[0] = "|1>";
            WriteFileBytes(circuit, CircuitFileOf(opened));
            m_dialogs->nextFilePath = circuit;
            m_form->OpenClick();
        } else if (step == QLatin1String("open-every-byte")) {
            // What the sheet holds once opened is what Save would write,
            // whatever the file held: nothing then is unsaved.
            Circuit opened = BlankCircuit("08", "$10");
            QByteArray everyByte;
            for (int b = 0; b < 256; ++b) {
                if (b != '\r' && b != '\n')
                    everyByte.append(char(b));
            }
            opened.cell(0, 0).phase = everyByte;
            opened.cell(7, 15).gate = everyByte;
            opened.states[2] = QByteArray(kMaxTextLength + 3, 'z');
            WriteFileBytes(circuit, CircuitFileOf(opened));
            m_dialogs->nextFilePath = circuit;
            m_form->OpenClick();
        } else if (step == QLatin1String("open-cancel")) {
            m_dialogs->nextFilePath.clear();
            m_form->OpenClick();
        } else if (step == QLatin1String("new")) {
            m_form->New1Click();
        } else if (step == QLatin1String("reset")) {
            m_form->Resetall1Click();
        } else {
            QFAIL(qPrintable(step));
        }
    }
    QCOMPARE(m_dialogs->errors(), QStringList());
}

// True when the window may close: closed, or for the session, let it end.
bool TestClosing::trigger(const QString &how)
{
    if (how == QLatin1String("File > Exit")) {
        action("Exit1")->trigger();
    } else if (how == QLatin1String("Ctrl+X")) {
        // In a phase field where it is enabled, where it would cut text.
        ParameterField *field = m_form->sheet().cells[0].param;
        QWidget *target
            = field->isEnabled() ? static_cast<QWidget *>(field) : m_form->sheet().qubitCount;
        target->setFocus();
        const QString before = field->text();
        field->selectAll();
        QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
        if (field->text() != before)
            qWarning("Ctrl+X cut the text");
    } else if (how == QLatin1String("close event")) {
        m_form->close(); // as the close box, Alt+F4 or the window menu
    } else {
        const bool mayEnd = m_form->SessionCommitData([] { return true; });
        // The session, not the program, ends it.
        if (!m_form->isVisible())
            qWarning("the window closed itself at the session's end");
        return mayEnd;
    }
    return !m_form->isVisible();
}

void TestClosing::closingRules_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("how");

    for (const Change &change : kChanges) {
        for (const char *how : kTriggers) {
            if (!change.unsaved) {
                QTest::addRow("%s, %s: not asked", change.name, how)
                    << QString::fromLatin1(change.steps) << false << Reply::NotAsked
                    << QString::fromLatin1(how);
                continue;
            }
            for (const auto &reply : kReplies) {
                QTest::addRow("%s, %s: %s", change.name, how, reply.name)
                    << QString::fromLatin1(change.steps) << true << reply.reply
                    << QString::fromLatin1(how);
            }
        }
    }
}

void TestClosing::closingRules()
{
    QFETCH(QString, steps);
    QFETCH(bool, unsaved);
    QFETCH(Reply, reply);
    QFETCH(QString, how);

    apply(steps);
    m_dialogs->shown.clear();
    CircuitSheet &sheet = m_form->sheet();
    const bool countsParse = sheet.qubitCount->currentText() != QLatin1String("abc");
    const std::optional<QByteArray> circuit
        = countsParse ? std::optional<QByteArray>(CircuitFileBytes(sheet)) : std::nullopt;
    const QString target = m_dir->filePath(QStringLiteral("closed.orv"));

    m_dialogs->questionAnswer = reply == Reply::No ? Answer::No
        : reply == Reply::Cancel                   ? Answer::Cancel
                                                   : Answer::Yes;
    m_dialogs->confirmAnswer = true; // creating the file
    m_dialogs->nextFilePath = reply == Reply::YesSaved ? target
        : reply == Reply::YesFailed ? m_dir->filePath(QStringLiteral("no such folder/closed.orv"))
                                    : QString();
    const FolderSnapshot before(m_dir->path());

    const bool closed = trigger(how);

    // Asked exactly when something would be lost.
    QCOMPARE(m_dialogs->texts(QStringLiteral("question")),
             unsaved ? QStringList {kSaveChanges} : QStringList());
    const bool written = reply == Reply::YesSaved && countsParse;
    QCOMPARE(closed, reply == Reply::NotAsked || reply == Reply::No || written);

    // Counts that are no integers fail the save before any file is made.
    QStringList errors;
    if ((reply == Reply::YesSaved || reply == Reply::YesFailed) && !countsParse)
        errors << QStringLiteral("'abc' is not a valid integer value");
    else if (reply == Reply::YesFailed)
        errors << QStringLiteral("Invalid filename");
    QCOMPARE(m_dialogs->errors(), errors);

    // On disk: the circuit as it stood, where Yes saved it, and nothing else.
    const FolderSnapshot after(m_dir->path());
    if (written) {
        QCOMPARE(before.differences(after), QStringList {QStringLiteral("closed.orv is new")});
        QCOMPARE(after.bytes(QStringLiteral("closed.orv")), *circuit);
        QCOMPARE(m_dialogs->informations(),
                 QStringList {QStringLiteral("File %1 created").arg(target)});
    } else {
        QCOMPARE(before.differences(after), QStringList());
    }
    // A window kept open keeps the circuit as it was.
    if (!closed && circuit)
        QCOMPARE(CircuitFileBytes(sheet), *circuit);
}

void TestClosing::sessionEndAnswersTheCloseThatFollows_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("keys typed") << "keys";
    // Changes that come without a key or a button pressed in the window.
    QTest::newRow("text from an input method") << "input method";
    QTest::newRow("a gate chosen with the mouse wheel") << "wheel";
}

void TestClosing::sessionEndAnswersTheCloseThatFollows()
{
    QFETCH(QString, work);
    apply(QStringLiteral("accept type"));
    m_dialogs->questionAnswer = Answer::No;
    QVERIFY(m_form->SessionCommitData([] { return true; }));
    QCOMPARE(m_dialogs->shown.size(), 1);

    // Had the session's end been cancelled, the user goes on working, and
    // the next close asks again.
    const QByteArray answered = CircuitFileBytes(m_form->sheet());
    SheetCell &cell = m_form->sheet().cells[0];
    if (work == QLatin1String("keys")) {
        QTest::keyClicks(cell.param, QStringLiteral("8"));
    } else if (work == QLatin1String("input method")) {
        QInputMethodEvent text;
        text.setCommitString(QStringLiteral("8"));
        QApplication::sendEvent(cell.param, &text);
    } else {
        const QPointF at = QRectF(cell.gate->rect()).center();
        QWheelEvent wheel(at, cell.gate->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(cell.gate, &wheel);
    }
    QVERIFY(CircuitFileBytes(m_form->sheet()) != answered);
    m_dialogs->questionAnswer = Answer::Cancel;
    QVERIFY(!m_form->close());
    QCOMPARE(m_dialogs->shown.size(), 2);

    // At the session's end, the close that follows the answer asks nothing.
    m_dialogs->questionAnswer = Answer::No;
    QVERIFY(m_form->SessionCommitData([] { return true; }));
    QCOMPARE(m_dialogs->shown.size(), 3);
    QVERIFY(m_form->close());
    QCOMPARE(m_dialogs->shown.size(), 3);
}

void TestClosing::sessionThatLetsNobodyAskEnds()
{
    bool askedToInteract = false;
    const auto noInteraction = [&askedToInteract] {
        askedToInteract = true;
        return false;
    };
    // Nothing to lose: the session is not even asked to let the program ask.
    QVERIFY(m_form->SessionCommitData(noInteraction));
    QVERIFY(!askedToInteract);

    // Something to lose, but nobody may be asked: the session ends, and so
    // does the window when the session closes it.
    apply(QStringLiteral("accept type"));
    QVERIFY(m_form->SessionCommitData(noInteraction));
    QVERIFY(askedToInteract);
    QVERIFY(m_form->close());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void TestClosing::realQuestionBox_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("closed");

    QTest::newRow("Escape is Cancel") << "Escape" << false;
    QTest::newRow("the box's close box is Cancel") << "close box" << false;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("N is No") << "N" << true;
    QTest::newRow("Enter is Yes, the default; its save dialog cancelled") << "Enter" << false;
}

void TestClosing::realQuestionBox()
{
    QFETCH(QString, press);
    QFETCH(bool, closed);

    apply(QStringLiteral("accept type"));
    m_dialogs.reset(); // the real box, and the real save dialog after Yes

    QString caption, text, defaultButton, escapeButton;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool answered = false;
    bool dialogShown = false;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        defaultButton = box->defaultButton()->text();
        escapeButton = box->escapeButton()->text();
        if (press == QLatin1String("Escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (press == QLatin1String("close box")) {
            box->close();
        } else if (press == QLatin1String("Cancel")) {
            box->escapeButton()->click();
        } else if (press == QLatin1String("N")) {
            QTest::keyClick(box, Qt::Key_N);
        } else {
            // Yes opens the save dialog, which is then cancelled.
            whenModal<QFileDialog>([&](QFileDialog *dialog) {
                dialogShown = true;
                dialog->reject();
            });
            QTest::keyClick(box, Qt::Key_Return);
        }
        answered = true;
    });
    action("Exit1")->trigger();
    QTRY_VERIFY(answered);
    QCOMPARE(caption, QStringLiteral("Confirm"));
    QCOMPARE(text, kSaveChanges);
    QCOMPARE(icon, QMessageBox::Question);
    buttons.sort();
    QCOMPARE(
        buttons,
        (QStringList {QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
    QCOMPARE(defaultButton, QStringLiteral("&Yes"));
    QCOMPARE(escapeButton, QStringLiteral("Cancel"));
    QCOMPARE(dialogShown, press == QLatin1String("Enter"));
    QCOMPARE(!m_form->isVisible(), closed);
    QCOMPARE(m_form->sheet().cells[0].param->text(), QStringLiteral("7"));
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestClosing::questionShowsAboveTheAboutWindow_data()
{
    QTest::addColumn<bool>("about");
    QTest::newRow("About window open") << true;
    QTest::newRow("no About window") << false;
}

void TestClosing::questionShowsAboveTheAboutWindow()
{
    // The About window stays on top: a box under it would block it unseen.
    QFETCH(bool, about);
    apply(QStringLiteral("accept type"));
    if (about) {
        m_form->About1Click();
        QVERIFY(QTest::qWaitForWindowExposed(m_form->aboutWindow()));
    }
    m_dialogs.reset();

    bool boxOnTop = !about, dialogOnTop = !about;
    bool answered = false;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        boxOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            dialogOnTop = dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            dialog->reject();
            answered = true;
        });
        QTest::keyClick(box, Qt::Key_Y);
    });
    m_form->close();
    QTRY_VERIFY(answered);
    QCOMPARE(boxOnTop, about);
    QCOMPARE(dialogOnTop, about);
    QVERIFY(m_form->isVisible());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
