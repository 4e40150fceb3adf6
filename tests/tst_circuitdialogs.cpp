#include "files/CircuitDialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

const QString kCircuitFiles = QString::fromLatin1(kCircuitFilesFilter);
const QString kAllFiles = QString::fromLatin1(kAllFilesFilter);

// A user who looks around in the dialog and then cancels it.
class WanderingUser : public ScriptedDialogs
{
public:
    QString wanderTo;
    bool runFileDialog(QFileDialog &dialog) override
    {
        dialog.setDirectory(wanderTo);
        dialog.selectNameFilter(kAllFiles);
        dialog.selectFile(wanderTo + QStringLiteral("/elsewhere.orv"));
        return false;
    }
};

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

std::optional<QString> choose(QFileDialog &dialog, QWidget *parent)
{
    return dialog.acceptMode() == QFileDialog::AcceptSave ? ChooseSavePath(dialog, parent)
                                                          : ChooseOpenPath(dialog);
}

} // namespace

class TestCircuitDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogsAreSetUp_data();
    void dialogsAreSetUp();
    void savePathIsChosen_data();
    void savePathIsChosen();
    void openPathIsChosen_data();
    void openPathIsChosen();
    void realOpenDialogLetsAMissingNameThrough();
    void dialogKeepsFolderAndFilter_data();
    void dialogKeepsFolderAndFilter();
    void allFilesFilterKeepsTypedName();
    void dialogHistoryStaysOutOfTheUsersHome();

private:
    QWidget m_window;
};

void TestCircuitDialogs::dialogsAreSetUp_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("save") << true << QStringLiteral("SaveDialog1") << QStringLiteral("orv");
    QTest::newRow("open") << false << QStringLiteral("OpenDialog1") << QString();
}

void TestCircuitDialogs::dialogsAreSetUp()
{
    QFETCH(bool, save);
    QFETCH(QString, name);
    QFETCH(QString, suffix);

    QFileDialog *dialog = save ? CreateSaveDialog(&m_window) : CreateOpenDialog(&m_window);
    const std::unique_ptr<QFileDialog> owner(dialog);
    QCOMPARE(dialog->parent(), &m_window);
    QCOMPARE(dialog->objectName(), name);
    QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open lets a missing name through, to be reported as "File not found".
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog->nameFilters(), QStringList({kCircuitFiles, kAllFiles}));
    QCOMPARE(dialog->selectedNameFilter(), kCircuitFiles);
    QCOMPARE(dialog->defaultSuffix(), suffix);
    QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(dialog->isSizeGripEnabled());
    QCOMPARE(dialog->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void TestCircuitDialogs::savePathIsChosen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("allFiles");
    QTest::addColumn<bool>("createAnswer");
    QTest::addColumn<QString>("askedFor"); // empty: nothing asked
    QTest::addColumn<QString>("chosen"); // empty: cancelled

    QTest::newRow("new name without extension") << "circuit" << false << true << "circuit.orv"
                                                << "circuit.orv";
    QTest::newRow("new name, no to creating, then cancelled")
        << "circuit" << false << false << "circuit.orv" << QString();
    QTest::newRow("new name, no to creating, then an existing file")
        << "circuit|old.orv" << false << false << "circuit.orv"
        << "old.orv";
    QTest::newRow("existing file: nothing asked")
        << "old.orv" << false << false << QString() << "old.orv";
    QTest::newRow("another extension stays") << "notes.txt" << false << true << "notes.txt"
                                             << "notes.txt";
    QTest::newRow("all files: extension still added") << "circuit" << true << true << "circuit.orv"
                                                      << "circuit.orv";
    QTest::newRow("cancelled") << QString() << false << true << QString() << QString();
}

void TestCircuitDialogs::savePathIsChosen()
{
    QFETCH(QString, typed);
    QFETCH(bool, allFiles);
    QFETCH(bool, createAnswer);
    QFETCH(QString, askedFor);
    QFETCH(QString, chosen);

    ScopedWorkingDirectory dir;
    const QString folder = dir.filePath(QStringLiteral("circuits"));
    QVERIFY(QDir().mkpath(folder));
    WriteFileBytes(folder + QStringLiteral("/old.orv"), "1\r\n");
    ScriptedDialogs dialogs;
    dialogs.confirmAnswer = createAnswer;
    // "a|b": the user chooses a, answers the question, then chooses b.
    for (const QString &name : typed.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        dialogs.laterFilePaths << folder + QLatin1Char('/') + name;
    if (!dialogs.laterFilePaths.isEmpty())
        dialogs.nextFilePath = dialogs.laterFilePaths.takeFirst();

    const std::unique_ptr<QFileDialog> dialog(CreateSaveDialog(&m_window));
    if (allFiles)
        dialog->selectNameFilter(kAllFiles);
    const std::optional<QString> path = ChooseSavePath(*dialog, &m_window);

    QCOMPARE(path.value_or(QString()),
             chosen.isEmpty() ? QString() : folder + QLatin1Char('/') + chosen);
    QCOMPARE(dialogs.texts(QStringLiteral("confirmation")),
             askedFor.isEmpty()
                 ? QStringList()
                 : QStringList {CreatePromptText(folder + QLatin1Char('/') + askedFor)});
    // The next Run writes beside the file just chosen; a cancel moves nothing.
    QCOMPARE(canonical(QDir::currentPath()), canonical(path ? folder : dir.path()));
}

void TestCircuitDialogs::openPathIsChosen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // empty: cancelled

    QTest::newRow("circuit file") << "c.orv"
                                  << "c.orv";
    QTest::newRow("name without extension taken as it is") << "plain"
                                                           << "plain";
    QTest::newRow("cancelled") << QString() << QString();
}

void TestCircuitDialogs::openPathIsChosen()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    ScopedWorkingDirectory dir;
    const QString folder = dir.filePath(QStringLiteral("circuits"));
    QVERIFY(QDir().mkpath(folder));
    WriteFileBytes(folder + QStringLiteral("/c.orv"), "1\r\n");
    WriteFileBytes(folder + QStringLiteral("/plain"), "1\r\n");
    ScriptedDialogs dialogs;
    if (!typed.isEmpty())
        dialogs.nextFilePath = folder + QLatin1Char('/') + typed;

    const std::unique_ptr<QFileDialog> dialog(CreateOpenDialog(&m_window));
    const std::optional<QString> path = ChooseOpenPath(*dialog);

    QCOMPARE(path.value_or(QString()),
             chosen.isEmpty() ? QString() : folder + QLatin1Char('/') + chosen);
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(canonical(QDir::currentPath()), canonical(path ? folder : dir.path()));
}

void TestCircuitDialogs::dialogKeepsFolderAndFilter_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("open") << false;
}

void TestCircuitDialogs::dialogKeepsFolderAndFilter()
{
    QFETCH(bool, save);

    ScopedWorkingDirectory dir;
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    QVERIFY(QDir().mkpath(first));
    QVERIFY(QDir().mkpath(second));
    WriteFileBytes(first + QStringLiteral("/a.orv"), "1\r\n");

    const std::unique_ptr<QFileDialog> dialog(save ? CreateSaveDialog(&m_window)
                                                   : CreateOpenDialog(&m_window));
    {
        ScriptedDialogs dialogs;
        dialog->selectNameFilter(kAllFiles);
        dialogs.nextFilePath = first + QStringLiteral("/a.orv");
        QVERIFY(choose(*dialog, &m_window));
    }
    // The window keeps this object: the next run starts where this one ended.
    QCOMPARE(canonical(dialog->directory().absolutePath()), canonical(first));
    QCOMPARE(dialog->selectedNameFilter(), kAllFiles);

    // Looking elsewhere and cancelling is not a choice.
    dialog->selectNameFilter(kCircuitFiles);
    {
        WanderingUser user;
        user.wanderTo = second;
        QVERIFY(!choose(*dialog, &m_window));
    }
    QCOMPARE(canonical(dialog->directory().absolutePath()), canonical(first));
    QCOMPARE(dialog->selectedNameFilter(), kCircuitFiles);
    QCOMPARE(canonical(QDir::currentPath()), canonical(first));
}

void TestCircuitDialogs::allFilesFilterKeepsTypedName()
{
    // Choosing the other filter entry gives the typed name that entry's
    // extension; "All files" has none to give.
    ScopedWorkingDirectory dir;
    const std::unique_ptr<QFileDialog> dialog(CreateSaveDialog(&m_window));
    dialog->selectFile(dir.filePath(QStringLiteral("circuit.orv")));
    dialog->selectNameFilter(kAllFiles);
    QCOMPARE(dialog->selectedFiles(), QStringList {dir.filePath(QStringLiteral("circuit.orv"))});
}

void TestCircuitDialogs::realOpenDialogLetsAMissingNameThrough()
{
    // The real dialog, typed into: a name that does not exist is chosen, so
    // the open itself reports it.
    ScopedWorkingDirectory dir;
    const std::unique_ptr<QFileDialog> dialog(CreateOpenDialog(&m_window));
    dialog->setDirectory(dir.path());
    bool typed = false;
    QTimer::singleShot(0, this, [&] {
        auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        auto *name = shown->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(QStringLiteral("missing.orv"));
        // Had it refused the name with a box of its own, close both, so the
        // test fails instead of waiting.
        QTimer::singleShot(1000, shown, [shown] {
            if (QWidget *box = QApplication::activeModalWidget(); box && box != shown)
                box->close();
            shown->reject();
        });
        QTest::keyClick(name, Qt::Key_Return);
        typed = true;
    });
    const std::optional<QString> path = ChooseOpenPath(*dialog);
    QVERIFY(typed);
    QCOMPARE(path.value_or(QString()), QDir(dir.path()).filePath(QStringLiteral("missing.orv")));
}

void TestCircuitDialogs::dialogHistoryStaysOutOfTheUsersHome()
{
    // Qt's dialogs keep their history in the user's QtProject.conf; the suite
    // runs with configuration folders of its own, so that file is never
    // rewritten by a test.
    ScopedWorkingDirectory dir;
    {
        const std::unique_ptr<QFileDialog> dialog(CreateSaveDialog(&m_window));
        dialog->setDirectory(dir.path());
        QTimer::singleShot(0, dialog.get(), [&dialog] { dialog->reject(); });
        QVERIFY(!ChooseSavePath(*dialog, &m_window));
    }
    const QString history = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    const passwd *user = getpwuid(getuid());
    QVERIFY(user && user->pw_dir);
    const QString realHome = QDir(QString::fromLocal8Bit(user->pw_dir)).canonicalPath();
    const QString privateConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
    QVERIFY2(!privateConfig.isEmpty(), "run the suite through ctest, which gives it a home");
    QVERIFY2(history.startsWith(privateConfig), qPrintable(history));
    QVERIFY2(!QFileInfo(history).canonicalFilePath().startsWith(realHome + u'/'),
             qPrintable(history));
}

QTEST_MAIN(TestCircuitDialogs)
#include "tst_circuitdialogs.moc"
