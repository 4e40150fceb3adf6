#include "files/CircuitDialogs.h"
#include "support/CircuitFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "ui/MainWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

#include <functional>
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

// Qt's own dialog, as a user meets it: its widgets by Qt's names for them.
QLineEdit *nameField(const QFileDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// What a real dialog showed as it opened.
struct DialogView
{
    QString folder; // canonical
    QString name;
    QString filter;
    bool operator==(const DialogView &other) const
    {
        return folder == other.folder && name == other.name && filter == other.filter;
    }
};

char *toString(const DialogView &shown)
{
    return QTest::toString(
        QStringLiteral("%1 | %2 | %3").arg(shown.folder, shown.name, shown.filter));
}

// A user at the real dialogs: each one opens as Qt's own, and the next hand
// acts on it with keys and the mouse. Every other box is answered as
// ScriptedDialogs answers it.
class DialogHands : public ScriptedDialogs
{
public:
    using Hand = std::function<void(QFileDialog &)>;
    QList<Hand> hands;
    QList<DialogView> opened;

    bool runFileDialog(QFileDialog &dialog) override
    {
        if (hands.isEmpty()) {
            QTest::qFail("a file dialog nobody was to use", __FILE__, __LINE__);
            return false;
        }
        const Hand hand = hands.takeFirst();
        QTimer::singleShot(0, &dialog, [this, &dialog, hand] {
            // Focus decides what the dialog makes of typing, as for a user;
            // the offscreen platform activates no window by itself.
            QApplication::setActiveWindow(&dialog);
            opened.append({canonical(dialog.directory().absolutePath()), nameField(dialog)->text(),
                           dialog.selectedNameFilter()});
            hand(dialog);
        });
        // A hand that failed halfway leaves the dialog, or a box of Qt's over
        // it, open: close both, so the test fails instead of waiting.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&dialog] {
            QTest::qFail("the file dialog was left open", __FILE__, __LINE__);
            if (QWidget *box = QApplication::activeModalWidget(); box && box != &dialog)
                box->close();
            dialog.reject();
        });
        watchdog.start(10000);
        return dialog.exec() == QDialog::Accepted;
    }
};

// Types text over the name field's text, as a user who selects it first.
void typeName(QFileDialog &dialog, const QString &text)
{
    QLineEdit *field = nameField(dialog);
    QVERIFY(field);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

void typeNameAndEnter(QFileDialog &dialog, const QString &text)
{
    typeName(dialog, text);
    QTest::keyClick(nameField(dialog), Qt::Key_Return);
}

// The dialog's list of files as it shows, in detail (Qt's default) or not.
QAbstractItemView *fileList(const QFileDialog &dialog)
{
    for (const char *name : {"treeView", "listView"}) {
        auto *view = dialog.findChild<QAbstractItemView *>(QLatin1String(name));
        if (view && view->isVisible())
            return view;
    }
    return nullptr;
}

// The entry called name in the list, once its folder is read.
QModelIndex listed(const QAbstractItemView &list, const QString &name)
{
    QModelIndex found;
    const bool seen = QTest::qWaitFor([&] {
        const QModelIndex root = list.rootIndex();
        for (int row = 0; row < list.model()->rowCount(root); ++row) {
            const QModelIndex index = list.model()->index(row, 0, root);
            if (index.data().toString() == name) {
                found = index;
                return true;
            }
        }
        return false;
    });
    return seen ? found : QModelIndex();
}

// Clicks (or double-clicks: enters a folder, chooses a file) an entry of the
// dialog's list.
void clickInList(QFileDialog &dialog, const QString &name, bool twice)
{
    QAbstractItemView *list = fileList(dialog);
    QVERIFY(list);
    const QModelIndex index = listed(*list, name);
    QVERIFY2(index.isValid(), qPrintable(name));
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    // A double click is a click, then a second press that Qt reads as one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Steps through the filter list with the keyboard to the entry wanted.
void chooseFilter(QFileDialog &dialog, const QString &filter)
{
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    const int wanted = types->findText(filter);
    QVERIFY(wanted >= 0);
    while (types->currentIndex() != wanted)
        QTest::keyClick(types, types->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
}

// Yes to the question Qt's save dialog asks, as it must, before replacing a
// file.
void answerReplace(QFileDialog &dialog)
{
    auto *wait = new QTimer(&dialog);
    const QDeadlineTimer deadline(5000);
    QObject::connect(wait, &QTimer::timeout, wait, [wait, deadline] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            wait->deleteLater();
            box->button(QMessageBox::Yes)->click();
        } else if (deadline.hasExpired()) {
            wait->deleteLater();
            QTest::qFail("no question before replacing the file", __FILE__, __LINE__);
        }
    });
    wait->start(10);
}

void cancel(QFileDialog &dialog)
{
    QTest::keyClick(&dialog, Qt::Key_Escape);
}

// A circuit file that says which it is through its first cell's phase.
void writeCircuit(const QString &path, const QString &tag)
{
    Circuit circuit = BlankCircuit("1", "1");
    circuit.cell(0, 0).phase = tag.toLatin1();
    WriteFileBytes(path, CircuitFileOf(circuit));
}

// How the user gives the dialog its first path.
enum class Way { TypedWhole, TypedName, Picked, Navigated };

} // namespace

Q_DECLARE_METATYPE(Way)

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
    void dialogReopensOnTheFileChosen_data();
    void dialogReopensOnTheFileChosen();
    void cancelOfAFreshDialogDropsItsPick_data();
    void cancelOfAFreshDialogDropsItsPick();
    void dialogsRememberApart();
    void detailColumnsShowWhole_data();
    void detailColumnsShowWhole();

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

void TestCircuitDialogs::dialogReopensOnTheFileChosen_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("first"); // the file chosen, under the test's folder

    for (const bool save : {true, false}) {
        const char *dialog = save ? "save" : "open";
        QTest::addRow("%s: full path typed", dialog) << save << Way::TypedWhole << "other/c.orv";
        QTest::addRow("%s: bare name typed", dialog) << save << Way::TypedName << "start/c.orv";
        QTest::addRow("%s: picked from the list", dialog) << save << Way::Picked << "start/c.orv";
        QTest::addRow("%s: folder entered, then name typed", dialog)
            << save << Way::Navigated << "start/sub/c.orv";
    }
}

void TestCircuitDialogs::dialogReopensOnTheFileChosen()
{
    // The real dialogs of the real window, used as a user does: a path
    // given one way, a look elsewhere that is cancelled, then a bare name,
    // which must land beside the first file.
    QFETCH(bool, save);
    QFETCH(Way, way);
    QFETCH(QString, first);

    ScopedWorkingDirectory dir;
    const QString start = dir.filePath(QStringLiteral("start"));
    const QString folder = QFileInfo(dir.filePath(first)).absolutePath();
    for (const QString &sub : {QStringLiteral("start/sub"), QStringLiteral("other")})
        QVERIFY(QDir().mkpath(dir.filePath(sub)));
    // Every folder holds a c.orv and a d.orv of its own for Open, each
    // telling which it is; Save finds only the file it is to pick.
    QHash<QString, QString> tags; // by path under the test's folder
    for (const QString &sub :
         {QStringLiteral("start"), QStringLiteral("start/sub"), QStringLiteral("other")}) {
        for (const QString &name : {QStringLiteral("c.orv"), QStringLiteral("d.orv")}) {
            const QString path = sub + u'/' + name;
            tags.insert(path, QString::number(tags.size() + 1));
            if (!save || (way == Way::Picked && path == first))
                writeCircuit(dir.filePath(path), tags.value(path));
        }
    }
    QVERIFY(QDir::setCurrent(start));

    DialogHands hands;
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QFileDialog &dialog = save ? *form.saveDialog() : *form.openDialog();
    dialog.setDirectory(start);
    const auto use = [&] { save ? form.Save1Click() : form.OpenClick(); };
    const QString typedSuffix = save ? QString() : QStringLiteral(".orv");

    hands.hands << [&](QFileDialog &shown) {
        chooseFilter(shown, kAllFiles);
        switch (way) {
        case Way::TypedWhole:
            typeNameAndEnter(shown, dir.filePath(QStringLiteral("other/c")) + typedSuffix);
            break;
        case Way::TypedName:
            typeNameAndEnter(shown, QStringLiteral("c") + typedSuffix);
            break;
        case Way::Picked:
            if (save)
                answerReplace(shown);
            clickInList(shown, QStringLiteral("c.orv"), true);
            break;
        case Way::Navigated:
            clickInList(shown, QStringLiteral("sub"), true);
            typeNameAndEnter(shown, QStringLiteral("c") + typedSuffix);
            break;
        }
    };
    use();
    QCOMPARE(hands.errors(), QStringList());
    QCOMPARE(canonical(QDir::currentPath()), canonical(folder));

    // Elsewhere, the other filter entry, another name: then cancelled.
    hands.hands << [&](QFileDialog &shown) {
        typeNameAndEnter(shown, dir.path());
        chooseFilter(shown, kCircuitFiles);
        typeName(shown, QStringLiteral("zzz"));
        cancel(shown);
    };
    use();

    hands.hands <<
        [&](QFileDialog &shown) { typeNameAndEnter(shown, QStringLiteral("d") + typedSuffix); };
    use();

    QCOMPARE(hands.opened.size(), 3);
    QCOMPARE(hands.opened.at(0).folder, canonical(start));
    const DialogView remembered {canonical(folder), QStringLiteral("c.orv"), kAllFiles};
    QCOMPARE(hands.opened.at(1), remembered);
    QCOMPARE(hands.opened.at(2), remembered);

    const QString second = QDir(folder).filePath(QStringLiteral("d.orv"));
    if (save) {
        QCOMPARE(hands.informations().constLast(), QStringLiteral("File %1 created").arg(second));
        QVERIFY(QFileInfo::exists(second));
    } else {
        QCOMPARE(hands.informations().constLast(), QStringLiteral("Load  done"));
        QCOMPARE(form.sheet().cell(0, 0).param->text(),
                 tags.value(QFileInfo(first).path() + QStringLiteral("/d.orv")));
    }
    QCOMPARE(hands.errors(), QStringList());
    QCOMPARE(canonical(QDir::currentPath()), canonical(folder));
}

void TestCircuitDialogs::cancelOfAFreshDialogDropsItsPick_data()
{
    dialogKeepsFolderAndFilter_data();
}

void TestCircuitDialogs::cancelOfAFreshDialogDropsItsPick()
{
    // A file picked in the list wins over the name field; a cancel must drop
    // it with the rest, or Enter on the empty field would choose it.
    QFETCH(bool, save);

    ScopedWorkingDirectory dir;
    writeCircuit(dir.filePath(QStringLiteral("c.orv")), QStringLiteral("1"));
    const std::unique_ptr<QFileDialog> dialog(save ? CreateSaveDialog(&m_window)
                                                   : CreateOpenDialog(&m_window));
    dialog->setDirectory(dir.path());
    DialogHands hands;
    hands.hands << [](QFileDialog &shown) {
        chooseFilter(shown, kAllFiles);
        clickInList(shown, QStringLiteral("c.orv"), false);
        QCOMPARE(nameField(shown)->text(), QStringLiteral("c.orv"));
        cancel(shown);
    };
    hands.hands << [](QFileDialog &shown) {
        QTest::keyClick(nameField(shown), Qt::Key_Return);
        cancel(shown);
    };
    QVERIFY(!choose(*dialog, &m_window));
    QVERIFY(!choose(*dialog, &m_window));
    QCOMPARE(hands.opened.size(), 2);
    QCOMPARE(hands.opened.at(1), (DialogView {canonical(dir.path()), QString(), kCircuitFiles}));
}

void TestCircuitDialogs::dialogsRememberApart()
{
    // One window, both dialogs: each shows what was last chosen in it alone.
    ScopedWorkingDirectory dir;
    const QString opened = dir.filePath(QStringLiteral("in/c.orv"));
    const QString saved = dir.filePath(QStringLiteral("out/d.orv"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("in"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    writeCircuit(opened, QStringLiteral("7"));

    DialogHands hands;
    MainWindow form;
    hands.hands << [&](QFileDialog &shown) {
        chooseFilter(shown, kAllFiles);
        typeNameAndEnter(shown, opened);
    };
    hands.hands << [&](QFileDialog &shown) { typeNameAndEnter(shown, saved); };
    hands.hands << cancel << cancel;
    form.OpenClick();
    form.Save1Click();
    form.OpenClick();
    form.Save1Click();

    QCOMPARE(hands.errors(), QStringList());
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(hands.opened.size(), 4);
    QCOMPARE(hands.opened.at(2),
             (DialogView {canonical(dir.filePath(QStringLiteral("in"))), QStringLiteral("c.orv"),
                          kAllFiles}));
    QCOMPARE(hands.opened.at(3),
             (DialogView {canonical(dir.filePath(QStringLiteral("out"))), QStringLiteral("d.orv"),
                          kCircuitFiles}));
}

void TestCircuitDialogs::detailColumnsShowWhole_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("open") << false;
}

void TestCircuitDialogs::detailColumnsShowWhole()
{
    QFETCH(bool, save);

    // What a folder of circuits holds after a Run: a folder, a circuit and
    // the export's text files, whose size and type are the longest texts.
    ScopedWorkingDirectory dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    writeCircuit(dir.filePath(QStringLiteral("c.orv")), QStringLiteral("7"));
    WriteFileBytes(dir.filePath(QStringLiteral("QuantReg.txt")), QByteArray(721, '0'));
    // The window's own, in the window's font; as a new user meets it, with
    // no column widths that Qt kept from before.
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .remove(QStringLiteral("FileDialog/treeViewHeader"));
    MainWindow form;
    QFileDialog *dialog = save ? form.saveDialog() : form.openDialog();
    dialog->setDirectory(dir.path());
    dialog->selectNameFilter(kAllFiles);

    QStringList cut;
    bool looked = false;
    QTimer::singleShot(0, this, [&] {
        auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        const auto closing = qScopeGuard([shown] { shown->reject(); });
        auto *details = shown->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(details && details->isVisible()); // Qt's default view
        const QModelIndex text = listed(*details, QStringLiteral("QuantReg.txt"));
        QVERIFY(text.isValid());
        // Its size and type are read apart from its name.
        QTRY_VERIFY(!text.siblingAtColumn(2).data().toString().isEmpty());
        QTRY_VERIFY(!text.siblingAtColumn(1).data().toString().isEmpty());
        QCoreApplication::processEvents();
        const QHeaderView *header = details->header();
        int across = 0;
        for (int column = 0; column < header->count(); ++column) {
            const int width = header->sectionSize(column);
            across += width;
            if (column == 0)
                continue;
            // The widest of its entries as the view draws them.
            const QAbstractItemView *view = details;
            if (view->sizeHintForColumn(column) > width || header->sectionSizeHint(column) > width)
                cut << text.siblingAtColumn(column).data().toString();
        }
        // Every column in view at the dialog's opening size, the name's too.
        QVERIFY2(across <= details->viewport()->width(), qPrintable(QString::number(across)));
        QVERIFY(header->sectionSize(0)
                >= details->fontMetrics().horizontalAdvance(QStringLiteral("QuantLinstp.txt")));
        looked = true;
    });
    dialog->exec();
    QVERIFY(looked);
    QCOMPARE(cut, QStringList());
}

QTEST_MAIN(TestCircuitDialogs)
#include "tst_circuitdialogs.moc"
