// The window opens, saves and runs circuit files whose names are not UTF-8,
// in folders whose names are not either: dropped, chosen through the file
// dialogs, or given on the command line. The names show as \xHH.

#include "circuit/CircuitLines.h"
#include "commandline/CommandLine.h"
#include "commands/Commands.h"
#include "files/CircuitFile.h"
#include "filesystem/RecoveryStore.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "support/ByteNamedFiles.h"
#include "support/CircuitFiles.h"
#include "support/ScriptedDialogs.h"
#include "text/FileNames.h"
#include "ui/MainWindow.h"
#include "ui/RecoveryKeeper.h"
#include "ui/Startup.h"

#include <QApplication>
#include <QDateTime>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file URL as a file manager puts it on the clipboard: the name's bytes,
// percent-encoded.
QUrl fileUrlOf(const QByteArray &path)
{
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

} // namespace

class TestWindowFileNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void droppedFileOpensAndRunsThere();
    void openedThroughTheDialog();
    void savedThroughTheDialog();
    void givenOnTheCommandLine();
    void leftCopyOfSuchAFileIsRestored();

private:
    // The circuit file, 3 qubits by 2 steps, in a folder named with a stray
    // byte, as another program made them.
    QByteArray folder() const { return m_root + "/d\x9b"; }
    QByteArray circuit() const { return folder() + "/x\xff.orv"; }
    void checkOpened();

    QTemporaryDir m_state;
    QByteArray m_root;
    QByteArray m_started;
    std::optional<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_form;
};

void TestWindowFileNames::initTestCase()
{
    // A store of this test's own, for the copy it leaves.
    QVERIFY(m_state.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
}

void TestWindowFileNames::init()
{
    m_started = WorkingDirectoryBytes();
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    // As the working directory names it, through any link on the way.
    char *root = ::realpath(QFile::encodeName(m_dir->path()).constData(), nullptr);
    QVERIFY(root);
    m_root = root;
    std::free(root);
    QCOMPARE(::mkdir(folder().constData(), 0700), 0);
    QVERIFY(WriteBytesAt(circuit(), CircuitFileOf(BlankCircuit("3", "2"))));
    // Started elsewhere: following the file is the window's work.
    QCOMPARE(::chdir(m_root.constData()), 0);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<MainWindow>();
}

void TestWindowFileNames::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(::chdir(m_started.constData()), 0);
    RemoveTree(m_root);
    m_dir.reset();
}

// Loaded as Open loads it, the working directory its folder: Run's files
// land there.
void TestWindowFileNames::checkOpened()
{
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_dialogs->informations(), QStringList {QStringLiteral("Load  done")});
    QCOMPARE(m_form->sheet().qubitCount->currentText(), QStringLiteral("3"));
    QCOMPARE(m_form->sheet().stepCount->currentText(), QStringLiteral("2"));
    QCOMPARE(WorkingDirectoryBytes(), folder());
    m_form->RunClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(BytesAt(folder() + "/QuantLinstp.txt"), std::optional<QByteArray>("3 2"));
}

void TestWindowFileNames::droppedFileOpensAndRunsThere()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QMimeData data;
    data.setUrls({fileUrlOf(circuit())});
    QWidget *onto = m_form->sheet().cells[0].param;
    const QPoint at = onto->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto, &drop);
    QVERIFY(drop.isAccepted());
    QTRY_COMPARE(m_dialogs->informations().size(), 1);
    checkOpened();
}

void TestWindowFileNames::openedThroughTheDialog()
{
    m_dialogs->nextFilePath = FileNameFromBytes(circuit());
    m_form->OpenClick();
    checkOpened();
}

void TestWindowFileNames::savedThroughTheDialog()
{
    const QByteArray saved = folder() + "/new\xfe.orv";
    m_form->ButtonAcceptClick();
    m_dialogs->nextFilePath = FileNameFromBytes(saved);
    m_form->Save1Click();
    const QString shown = QFile::decodeName(m_root) + QStringLiteral("/d\\x9b/new\\xfe.orv");
    QCOMPARE(m_dialogs->texts(QStringLiteral("confirmation")),
             QStringList {shown + QStringLiteral(" does not exist. Do you want to create it?")});
    QCOMPARE(m_dialogs->informations(),
             QStringList {QStringLiteral("File ") + shown + QStringLiteral(" created")});
    QCOMPARE(BytesAt(saved), std::optional<QByteArray>(CircuitFileBytes(m_form->sheet())));
    QCOMPARE(WorkingDirectoryBytes(), folder());
    QVERIFY(!HasUnsavedChanges(m_form->editorControls()));

    // Saved again over it: Qt's dialog takes the file for a new name and
    // does not ask before replacing it, so the save asks as it would.
    const QString replace
        = QStringLiteral("new\\xfe.orv already exists.\nDo you want to replace it?");
    m_form->sheet().cells[0].param->setText(QStringLiteral("7"));
    const std::optional<QByteArray> before = BytesAt(saved);
    m_dialogs->shown.clear();
    m_dialogs->confirmAnswer = false; // No goes back to the dialog, cancelled then
    m_dialogs->nextFilePath = FileNameFromBytes(saved);
    m_form->Save1Click();
    QCOMPARE(m_dialogs->texts(QStringLiteral("confirmation")), QStringList {replace});
    QCOMPARE(m_dialogs->informations(), QStringList());
    QCOMPARE(BytesAt(saved), before);

    m_dialogs->shown.clear();
    m_dialogs->confirmAnswer = true;
    m_dialogs->nextFilePath = FileNameFromBytes(saved);
    m_form->Save1Click();
    QCOMPARE(m_dialogs->texts(QStringLiteral("confirmation")), QStringList {replace});
    QCOMPARE(m_dialogs->informations(),
             QStringList {QStringLiteral("File ") + shown + QStringLiteral(" created")});
    QCOMPARE(BytesAt(saved), std::optional<QByteArray>(CircuitFileBytes(m_form->sheet())));
}

void TestWindowFileNames::givenOnTheCommandLine()
{
    // Relative to the folder the editor starts in, as a shell passes it.
    QCOMPARE(::chdir(m_root.constData()), 0);
    char name[] = "d\x9b/x\xff.orv";
    char program[] = "calvex";
    char *argv[] = {program, name, nullptr};
    StartEditor(*m_form, ParseCommandLine(ArgumentsOf(2, argv)));
    checkOpened();
}

void TestWindowFileNames::leftCopyOfSuchAFileIsRestored()
{
    // Left by an editor that had the file open, in its folder, and was
    // killed: the copy's record holds both names.
    {
        RecoveryStore left;
        QVERIFY(left.usable());
        left.write(CircuitFileOf(BlankCircuit("3", "2")),
                   {FileNameFromBytes(circuit()), FileNameFromBytes(folder())});
    }
    m_dialogs->questionAnswer = DialogSeam::Answer::Yes;
    StartEditor(*m_form, ParseCommandLine({QStringLiteral("calvex")}));
    const QStringList questions = m_dialogs->texts(QStringLiteral("question"));
    QCOMPARE(questions.size(), 1);
    // Both names shown escaped, the folder's as well.
    QVERIFY2(questions.constFirst().startsWith(
                 QStringLiteral("Calvex ended without saving changes to x\\xff.orv in ")
                 + ShownFileName(FileNameFromBytes(folder())) + QStringLiteral(" (at ")),
             qPrintable(questions.constFirst()));
    m_dialogs->shown.removeFirst();
    checkOpened();
    // Save goes where the file was, through the dialog that shows it.
    const QStringList chosen = m_form->saveDialog()->selectedFiles();
    QCOMPARE(chosen, QStringList {FileNameFromBytes(circuit())});
    m_dialogs->nextFilePath = chosen.constFirst();
    m_form->Save1Click();
    QCOMPARE(BytesAt(circuit()), std::optional<QByteArray>(CircuitFileBytes(m_form->sheet())));
}

QTEST_MAIN(TestWindowFileNames)
#include "tst_windowfilenames.moc"
