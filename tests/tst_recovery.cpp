// Recovery copies: kept while work is unsaved and only then, gone once
// nothing would be lost, offered back after the editor died, never taken
// from a running editor or read from a folder that is not the user's own.

#include "commandline/CommandLine.h"
#include "commands/Commands.h"
#include "files/CircuitFile.h"
#include "filesystem/RecoveryStore.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/SheetOperations.h"
#include "sheet/StatusWidgets.h"
#include "support/CircuitFiles.h"
#include "support/FolderSnapshot.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "support/SheetState.h"
#include "support/TestChild.h"
#include "text/Errors.h"
#include "ui/MainWindow.h"
#include "ui/RecoveryKeeper.h"
#include "ui/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Answer = DialogSeam::Answer;

const char kRoleVariable[] = "CALVEX_RECOVERY_ROLE";
const char kWorkVariable[] = "CALVEX_RECOVERY_WORK";
const char kScenarioVariable[] = "CALVEX_RECOVERY_SCENARIO";
// Another user of the machine: the one called nobody.
constexpr unsigned kOtherUser = 65534;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString statusPanel(MainWindow &window, int panel)
{
    return window.findChild<StatusPanels *>(QStringLiteral("StatusBar1"))->panelText(panel);
}

// Runs attack in a child process as another user, as someone else on the
// machine would act; it needs root, and makes only raw system calls, as a
// child forked from a program with threads must.
bool asAnotherUser(const std::function<bool()> &attack)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool done = ::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0
            && ::setuid(kOtherUser) == 0 && attack();
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

// The circuit's texts as Open reads them from a file's bytes.
QList<QByteArray> textsOf(const QByteArray &bytes)
{
    return CircuitTextLines(CircuitFromLines(ReadCircuitFileLines(bytes)));
}

QList<QByteArray> textsOf(const CircuitSheet &sheet)
{
    return CircuitTextLines(ReadCircuit(sheet));
}

// What Open says of a circuit's counts (the error report adds its full
// stop); empty where it takes them.
QString openRefusal(const QByteArray &bytes)
{
    try {
        ReadOpenedCircuit(bytes).raiseRefusal();
    } catch (const CalvexError &error) {
        return error.message();
    }
    return QString();
}

QStringList entries(const QString &folder, const QString &pattern = QStringLiteral("*"))
{
    // Gives bare names without the folder, sorted by name; a folder that does not exist gives an
    // empty list.
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The copies in the folder, by name: a running editor's and left ones alike.
QStringList copies(const QString &folder)
{
    QStringList names = entries(folder, QStringLiteral("*.orv"));
    // A copy set aside ends in .bad.orv and so matches *.orv as well; it has to be taken out or it
    // would count as a copy still to be offered.
    names.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".bad.orv")); });
    return names;
}

// The permission bits including setuid, setgid and sticky, without the file type: 0100600 gives
// 0600. lstat reports on a link itself, not on what it points to.
mode_t modeOf(const QString &path)
{
    // Zeroed first, so a failed lstat gives mode 0, which none of the comparisons expects.
    struct stat info
    { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// A copy left by an editor no longer running: a store that wrote it and
// ended without removing it, as a killed editor does.
QString leaveCopy(const QString &folder, const QByteArray &bytes, const RecoveryOrigin &origin,
                  const QDateTime &written = QDateTime())
{
    // The store lives to the end of this function, and its end lets go of the copy; from then on
    // another store can find it. An unusable store gives an empty string, which callers can check.
    RecoveryStore store(folder);
    if (!store.usable())
        return QString();
    store.write(bytes, origin);
    // Without a date the copy keeps the time of its writing. With one, both file times are moved,
    // after the write because writing would set them anew. Whole seconds are enough, as the
    // question shows the time to the second.
    if (written.isValid()) {
        const timespec times[2]
            = {{written.toSecsSinceEpoch(), 0}, {written.toSecsSinceEpoch(), 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(store.copyPath()).constData(), times, 0);
    }
    return store.copyPath();
}

// A circuit as Save writes it: 2 qubits by 3 steps with a few texts typed.
QByteArray typedCircuit(const QString &phase = QStringLiteral("45"))
{
    // Built on a fixture of its own that ends with the call, so the same phase gives the same
    // bytes each time. Cases rely on that when they compare a file or sheet with a second call.
    SheetFixture fixture;
    fixture.setDimensions(QStringLiteral("2"), QStringLiteral("3"));
    // Each text is phase, colon, gate, and either side may be empty. With the default the row
    // reads 45 with H, no phase with CN, and -90 with no gate.
    fixture.setRow(0,
                   {phase + QStringLiteral(":H"), QStringLiteral(":CN"), QStringLiteral("-90:")});
    fixture.setRow(1, {QStringLiteral("7:Ph")});
    fixture.sheet.registers[1]->setEditText(QStringLiteral("|1>"));
    ApplyDimensions(fixture.sheet); // as Accept or Open leaves it
    return CircuitFileBytes(fixture.sheet);
}

// Standard error, caught in a file while this lives.
class CapturedStandardError
{
public:
    CapturedStandardError()
    {
        // Whatever was printed earlier and is still buffered goes to the real standard error, not
        // into the capture.
        std::fflush(stderr);
        // Keeps the real standard error open under another number, so that restore can put it back
        // after dup2 has replaced it.
        m_saved = ::dup(STDERR_FILENO);
        // The temporary file has no descriptor until it is opened, and the next call needs one.
        m_file.open();
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    // Runs before the members are destroyed, so standard error no longer points at the file when
    // that is closed and removed. After text() it has nothing left to do.
    ~CapturedStandardError() { restore(); }
    // Ends the capture: what is printed afterwards goes to the real standard error. Callers
    // therefore destroy the window first, so that messages from its end are included.
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        // A negative number marks the capture as already ended, which lets both text() and the
        // destructor call this.
        if (m_saved < 0)
            return;
        // Buffered text belongs to the capture and must reach the file before the descriptor is
        // switched back.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        // Without this a second call would close the same number again, which may by then belong
        // to another open file.
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// This test program again, in the role given, until it says it is ready.
std::unique_ptr<QProcess> startChild(const char *role, const QString &work, const QString &state)
{
    // Returns as soon as the start is requested. The waiting is done by the caller through
    // waitForLine.
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(role));
    environment.insert(QString::fromLatin1(kWorkVariable), work);
    // The child's init leaves this variable alone because a role is set, so both processes look at
    // the same recovery folder.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    child->setProcessEnvironment(environment);
    // The child's standard error goes straight to the parent's, while its standard output stays
    // readable for waitForLine.
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The name of the running test function as the argument makes the child run that one function,
    // which then finds the role and branches into it.
    child->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(QTest::currentTestFunction())});
    return child;
}

// Collects the output until the text turns up somewhere in it, since it may arrive in pieces and
// Qt Test prints lines of its own around it.
bool waitForLine(QProcess &child, const QByteArray &line)
{
    QByteArray out;
    while (!out.contains(line)) {
        // Thirty seconds for each piece of output, not for the whole wait. It also fails when the
        // child ends without having said the line.
        if (!child.waitForReadyRead(30 * 1000))
            return false;
        out += child.readAllStandardOutput();
    }
    return true;
}

void killAndWait(QProcess &child)
{
    // This signal cannot be caught, so no destructor runs in the child and its files stay as they
    // were at that moment.
    child.kill(); // SIGKILL
    // The checks that follow look at what is left, so the process has to be gone before they
    // start.
    child.waitForFinished();
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void folderIsTheUsersAlone();
    void foldersOfOthersAreNeverRead_data();
    void foldersOfOthersAreNeverRead();
    void foldersOnTheWay_data();
    void foldersOnTheWay();
    void storeIsHeldAfterStart_data();
    void storeIsHeldAfterStart();
    void childOfAnotherUserNeedsNothingOfTheBuild();
    void folderThatCannotBeWrittenIsSaidOnce();
    void copyThatCannotBeWrittenIsSaidOnce();
    void copyThatCannotBeReplacedIsSaidOnce_data();
    void copyThatCannotBeReplacedIsSaidOnce();
    void leftoversAreClearedAway();

    void copyFollowsUnsavedWork_data();
    void copyFollowsUnsavedWork();
    void noCopyWhileABoxShows();
    void copyIsCurrentBeforeACommandsBox();
    void copyIsGoneBeforeSavesBox();
    void sessionEndingUnaskedKeepsTheCopy();

    void leftCopyIsOffered_data();
    void leftCopyIsOffered();
    void restoreLoadsTheCopyAsJudged();
    void severalCopiesNewestFirst();
    void manyCopiesOneAtATime();
    void questionNamesTheFolder_data();
    void questionNamesTheFolder();
    void copiesWithRefusedCountsAreOffered_data();
    void copiesWithRefusedCountsAreOffered();
    void unreadableCopyIsSetAside();
    void strangersAreLeftAlone_data();
    void strangersAreLeftAlone();
    void failedRestoreChangesNothing_data();
    void failedRestoreChangesNothing();
    void realQuestionBox();
    void twoEditorsAtOnce();

    void killedEditorIsRestored();
    void killedEditorKeepsAnyTexts_data();
    void killedEditorKeepsAnyTexts();
    void killDuringTheCopysWriteLeavesNoCutCopy();
    void commandLineKeepsNoCopies_data();
    void commandLineKeepsNoCopies();

private:
    // The place the program works out from XDG_STATE_HOME as init sets it. In a child this is
    // wrong, as the variable there names the parent's folder and not m_state.
    QString stateFolder() const { return m_state->filePath(QStringLiteral("calvex")); }

    std::unique_ptr<QTemporaryDir> m_state;
    std::unique_ptr<ScopedWorkingDirectory> m_work;
};

void TestRecovery::init()
{
    // Each case has a state folder of its own, where the program looks.
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_state->isValid());
    // A child in a role uses the state folder its parent gave it.
    if (qEnvironmentVariableIsEmpty(kRoleVariable))
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
    m_work = std::make_unique<ScopedWorkingDirectory>();
}

void TestRecovery::cleanup()
{
    // Leaves the working directory before the state folder is removed.
    m_work.reset();
    m_state.reset();
    // Every window has to be gone when its case returns, so that none with a keeper still running
    // reaches into the next case.
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

// Checks the folder's place, the modes of all that is made in it, and the fallback when
// XDG_STATE_HOME is of no use.
void TestRecovery::folderIsTheUsersAlone()
{
    QCOMPARE(RecoveryStore::DefaultFolder(), stateFolder());
    // Made with every folder missing on the way, whatever the umask lets.
    const QString deep = m_state->filePath(QStringLiteral("a/b/calvex"));
    // With a mask of 0 the system takes no bits away, so the modes found below are those the store
    // itself asks for.
    const mode_t mask = ::umask(0);
    {
        RecoveryStore store(deep);
        QVERIFY2(store.usable(), qPrintable(store.problem()));
        store.write(typedCircuit(), {});
        QCOMPARE(modeOf(store.copyPath()), mode_t(0600));
        QCOMPARE(ReadFileBytes(store.copyPath()), typedCircuit());
    }
    ::umask(mask);
    QCOMPARE(modeOf(deep), mode_t(0700));
    QCOMPARE(modeOf(m_state->filePath(QStringLiteral("a"))), mode_t(0700));
    // The store has ended by now, so this looks at the files it left behind, not just at the copy.
    for (const QString &name : entries(deep))
        QCOMPARE(modeOf(deep + QLatin1Char('/') + name), mode_t(0600));

    // Without XDG_STATE_HOME, or with a relative one, under the home folder.
    qunsetenv("XDG_STATE_HOME");
    QCOMPARE(RecoveryStore::DefaultFolder(),
             QDir::homePath() + QStringLiteral("/.local/state/calvex"));
    qputenv("XDG_STATE_HOME", "relative/state");
    QCOMPARE(RecoveryStore::DefaultFolder(),
             QDir::homePath() + QStringLiteral("/.local/state/calvex"));
}

void TestRecovery::foldersOfOthersAreNeverRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    QTest::newRow("open to the group") << "mode 750"
                                       << "is open to other users (mode 750, not 700)";
    QTest::newRow("open to all") << "mode 755"
                                 << "is open to other users (mode 755, not 700)";
    // The user's alone, but not to write in: no worse, yet not "open".
    QTest::newRow("closed to its owner")
        << "mode 500"
        << "is not yours to read, write and enter (mode 500, not 700)";
    QTest::newRow("sticky") << "mode 1700"
                            << "has mode 1700, not 700";
    QTest::newRow("another user's") << "owner"
                                    << "belongs to another user";
    QTest::newRow("a link to the user's own folder") << "link"
                                                     << "is a symbolic link, not a folder";
    QTest::newRow("a file") << "file"
                            << "is not a folder";
}

void TestRecovery::foldersOfOthersAreNeverRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);

    // A copy that would be offered from a folder of the user's own.
    const QString planted = m_state->filePath(QStringLiteral("planted"));
    QVERIFY(!leaveCopy(planted, typedCircuit(), {}).isEmpty());
    const QByteArray folder = QFile::encodeName(stateFolder());
    if (kind == QLatin1String("link")) {
        QVERIFY(::symlink(QFile::encodeName(planted).constData(), folder.constData()) == 0);
    } else if (kind == QLatin1String("file")) {
        WriteFileBytes(stateFolder(), typedCircuit());
    } else {
        QVERIFY(QDir().rename(planted, stateFolder()));
        if (kind == QLatin1String("owner")) {
            if (::geteuid() != 0)
                QSKIP("Giving a folder to another user needs root");
            QVERIFY(::chown(folder.constData(), 65534, 65534) == 0);
        } else {
            QVERIFY(::chmod(folder.constData(), kind.mid(5).toUInt(nullptr, 8)) == 0);
        }
    }
    const FolderSnapshot before(m_state->path());

    RecoveryStore store;
    QVERIFY(!store.usable());
    QCOMPARE(store.problem(), problem);
    QVERIFY(store.leftCopies().empty());

    // The editor starts as always, no question asked, and says why once,
    // on standard error and in the window's status bar.
    ScriptedDialogs dialogs;
    CapturedStandardError error;
    {
        MainWindow window;
        StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
        const QString off = QStringLiteral("Recovery copies are off: ") + stateFolder()
            + QLatin1Char(' ') + problem;
        QCOMPARE(statusPanel(window, 1), off);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Panel1"))->toolTip(), off);
        QTest::keyClicks(window.sheet().qubitCount, QStringLiteral("2"));
        window.Resetall1Click();
    }
    QCOMPARE(error.text(),
             QStringLiteral("calvex: recovery copies are off: ") + stateFolder() + QLatin1Char(' ')
                 + problem + QLatin1Char('\n'));
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(FolderSnapshot(m_state->path()).differences(before), QStringList());
    // So that the test's folder can be removed by a user who is not root.
    if (kind.startsWith(QLatin1String("mode")))
        ::chmod(folder.constData(), 0700);
}

void TestRecovery::foldersOnTheWay_data()
{
    // Folders made under the test's state folder, each "name mode [user]",
    // a link "name -> target [user]"; then the store's path below it, and
    // the problem ("%1" the state folder), empty where the store is usable.
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a folder on the way others can write")
        << QStringList {QStringLiteral("open 777")} << "open/calvex"
        << "is in %1/open, which other users can write (mode 777)";
    QTest::newRow("a folder on the way its group can write")
        << QStringList {QStringLiteral("group 770")} << "group/calvex"
        << "is in %1/group, which other users can write (mode 770)";
    QTest::newRow("a folder on the way of another user's")
        << QStringList {QStringLiteral("theirs 755 other")} << "theirs/calvex"
        << "is in %1/theirs, which belongs to another user";
    QTest::newRow("a sticky folder for all, then the user's")
        << QStringList {QStringLiteral("shared 1777 root"), QStringLiteral("shared/mine 700")}
        << "shared/mine/calvex"
        << "";
    QTest::newRow("a sticky folder for all, then another user's")
        << QStringList {QStringLiteral("shared 1777 root"),
                        QStringLiteral("shared/theirs 777 other")}
        << "shared/theirs/calvex"
        << "is in %1/shared/theirs, which is not yours, in a folder all users can write";
    QTest::newRow("the store itself in a sticky folder for all")
        << QStringList {QStringLiteral("shared 1777 root")} << "shared/calvex"
        << "";
    QTest::newRow("another user's store in a sticky folder for all")
        << QStringList {QStringLiteral("shared 1777 root"),
                        QStringLiteral("shared/calvex 700 other")}
        << "shared/calvex"
        << "belongs to another user";
    QTest::newRow("a sticky folder of another user's")
        << QStringList {QStringLiteral("shared 1777 other"), QStringLiteral("shared/mine 700")}
        << "shared/mine/calvex"
        << "is in %1/shared, which belongs to another user";
    // Nothing is made where another user's link leads, the user's home say.
    QTest::newRow("another user's link in a sticky folder for all")
        << QStringList {QStringLiteral("home 700"), QStringLiteral("shared 1777 root"),
                        QStringLiteral("shared/link -> ../home other")}
        << "shared/link/missing/x/calvex"
        << "is reached through %1/shared/link, a link of another user's";
    QTest::newRow("the user's link on the way")
        << QStringList {QStringLiteral("real 700"), QStringLiteral("link -> real")} << "link/calvex"
        << "";
    QTest::newRow("a link on the way to a folder others can write")
        << QStringList {QStringLiteral("real 777"), QStringLiteral("link -> real")} << "link/calvex"
        << "is in %1/real, which other users can write (mode 777)";
}

void TestRecovery::foldersOnTheWay()
{
    QFETCH(QStringList, made);
    QFETCH(QString, store);
    QFETCH(QString, problem);
    const QString base = m_state->path();
    for (const QString &entry : made) {
        const QStringList words = entry.split(QLatin1Char(' '));
        const QString at = base + QLatin1Char('/') + words[0];
        const QString owner = words.value(words[1] == QLatin1String("->") ? 3 : 2);
        if (!owner.isEmpty() && ::geteuid() != 0)
            QSKIP("Folders of root's or another user's need root");
        if (words[1] == QLatin1String("->")) {
            QVERIFY(::symlink(encoded(words[2]).constData(), encoded(at).constData()) == 0);
        } else {
            QVERIFY(QDir().mkdir(at));
            QVERIFY(::chmod(encoded(at).constData(), words[1].toUInt(nullptr, 8)) == 0);
        }
        if (owner == QLatin1String("other"))
            QVERIFY(::lchown(encoded(at).constData(), kOtherUser, kOtherUser) == 0);
    }
    const FolderSnapshot before(base);
    RecoveryStore opened(base + QLatin1Char('/') + store);
    QCOMPARE(opened.problem(), QString(problem).replace(QStringLiteral("%1"), base));
    QCOMPARE(opened.usable(), problem.isEmpty());
    if (problem.isEmpty()) {
        // Made where the path leads, for the user alone.
        const QString folder = QFileInfo(base + QLatin1Char('/') + store).canonicalFilePath();
        QCOMPARE(modeOf(folder), mode_t(0700));
        QVERIFY(folder.startsWith(base));
        opened.write(typedCircuit(), {});
        QCOMPARE(ReadFileBytes(opened.copyPath()), typedCircuit());
    } else {
        QCOMPARE(FolderSnapshot(base).differences(before), QStringList());
    }
}

void TestRecovery::storeIsHeldAfterStart_data()
{
    QTest::addColumn<bool>("planted");
    QTest::newRow("the store swapped for another user's folder") << false;
    QTest::newRow("the store swapped for a folder of links to the user's file") << true;
}

void TestRecovery::storeIsHeldAfterStart()
{
    QFETCH(bool, planted);
    if (::geteuid() != 0)
        QSKIP("Acting as another user needs root");
    const QString users = m_work->filePath(QStringLiteral("bashrc"));
    WriteFileBytes(users, "echo hello\n");
    QVERIFY(::chmod(encoded(users).constData(), 0644) == 0);

    ScriptedDialogs dialogs;
    MainWindow window;
    RecoveryKeeper *keeper = KeepRecoveryCopies(window, stateFolder());
    QVERIFY(keeper->store().usable());
    const QString copyName = QFileInfo(keeper->store().copyPath()).fileName();
    window.ButtonAcceptClick();
    QTest::keyClicks(window.sheet().cells[0].param, QStringLiteral("4"));
    QTRY_COMPARE(copies(stateFolder()).size(), 1);

    // Once the editor runs, the folder above the store is opened to all,
    // and another user puts a folder of theirs in the store's place, with
    // links named like the editor's files where planted.
    QVERIFY(::chmod(encoded(m_state->path()).constData(), 0777) == 0);
    const QString moved = m_state->filePath(QStringLiteral("moved"));
    const QByteArray from = encoded(stateFolder());
    const QByteArray to = encoded(moved);
    const QByteArray target = encoded(users);
    const QByteArray copyLink = from + '/' + encoded(copyName);
    const QByteArray originLink = copyLink.chopped(4) + ".info";
    QVERIFY(asAnotherUser([&] {
        if (::rename(from.constData(), to.constData()) != 0 || ::mkdir(from.constData(), 0777) != 0
            || ::chmod(from.constData(), 0777) != 0)
            return false;
        return !planted
            || (::symlink(target.constData(), copyLink.constData()) == 0
                && ::symlink(target.constData(), originLink.constData()) == 0);
    }));
    const FolderSnapshot theirs(stateFolder());

    // The next keystrokes are kept where the store was opened, the user's
    // alone, and nothing reaches the other user's folder or the user's file.
    QTest::keyClicks(window.sheet().cells[0].param, QStringLiteral("5"));
    const QString kept = moved + QLatin1Char('/') + copyName;
    QTRY_COMPARE(ReadFileBytes(kept), CircuitTextBytes(window.sheet()));
    QCOMPARE(modeOf(kept), mode_t(0600));
    QCOMPARE(FolderSnapshot(stateFolder()).differences(theirs), QStringList());
    QCOMPARE(ReadFileBytes(users), QByteArray("echo hello\n"));
    QCOMPARE(modeOf(users), mode_t(0644));

    // A later start offers nothing of theirs as the user's own work.
    RecoveryStore later;
    QVERIFY(!later.usable());
    QCOMPARE(
        later.problem(),
        QStringLiteral("is in %1, which other users can write (mode 777)").arg(m_state->path()));
}

void TestRecovery::childOfAnotherUserNeedsNothingOfTheBuild()
{
    if (!TestBodyRunsHere(TestIsolation::Unprivileged))
        return;
    if (!IsTestChild())
        QSKIP("Running as another user needs root");
    // The build folder may be closed to the other user (a clone in a folder
    // of mode 700): nothing the child reads or writes may lie in it.
    const QString build = QFileInfo(QStringLiteral(QT_TESTCASE_BUILDDIR)).absoluteFilePath();
    QStringList paths {QCoreApplication::applicationFilePath()};
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString path = qEnvironmentVariable(variable);
        QVERIFY2(path.isEmpty() || QFileInfo(path).isWritable(), variable);
        paths << path;
    }
    const QRegularExpression file(QStringLiteral("(?:configfile|suppressions)=([^:,]+)"));
    for (const char *variable : {"QT_QPA_PLATFORM", "LSAN_OPTIONS"}) {
        const QRegularExpressionMatch match = file.match(qEnvironmentVariable(variable));
        if (match.hasMatch()) {
            QVERIFY2(QFile(match.captured(1)).open(QIODevice::ReadOnly), variable);
            paths << match.captured(1);
        }
    }
    for (const QString &path : std::as_const(paths))
        QVERIFY2(path.isEmpty() || !path.startsWith(build), qPrintable(path));
}

void TestRecovery::folderThatCannotBeWrittenIsSaidOnce()
{
    // Permission bits do not hold root back, so the body needs a process without its rights. Where
    // it does not run in this one, there is nothing more to do here.
    if (!TestBodyRunsHere(TestIsolation::Unprivileged))
        return;
    QTemporaryDir readOnly;
    QVERIFY(::chmod(QFile::encodeName(readOnly.path()).constData(), 0555) == 0);
    // The first cannot be made because its parent takes no new entries, the second because
    // /dev/null is not a folder, whatever the rights.
    const QString folders[]
        = {readOnly.filePath(QStringLiteral("calvex")), QStringLiteral("/dev/null/calvex")};
    for (const QString &folder : folders) {
        ScriptedDialogs dialogs;
        CapturedStandardError error;
        {
            MainWindow window;
            window.show();
            RecoveryKeeper *keeper = KeepRecoveryCopies(window, folder);
            // With no folder to look in, the offer reports that nothing was restored, and it shows
            // no question.
            QVERIFY(!keeper->offerLeftCopies());
            // Accept opens the cells for typing; before it the keys below would reach a disabled
            // field.
            window.ButtonAcceptClick();
            QTest::keyClicks(window.sheet().cells[0].param, QStringLiteral("45"));
            // Longer than the keeper may put off a copy, so an attempt to write one falls inside
            // this wait.
            QTest::qWait(RecoveryKeeper::kLongestWaitMs + 500);
            // Works as before: Save writes, and nothing is said again.
            const QString saved = m_work->filePath(QStringLiteral("saved.orv"));
            dialogs.nextFilePath = saved;
            window.Save1Click();
            QCOMPARE(ReadFileBytes(saved), CircuitFileBytes(window.sheet()));
        }
        const QString said = error.text();
        // One line end means one message for the start, the typing, the save and the window's end
        // together.
        QCOMPARE(said.count(QLatin1Char('\n')), 1);
        QVERIFY2(said.startsWith(QStringLiteral("calvex: recovery copies are off: ") + folder
                                 + QStringLiteral(" cannot be made or opened (")),
                 qPrintable(said));
        QVERIFY(!QFileInfo::exists(folder));
    }
}

// The folder is good when the keeper starts and refuses new files afterwards, so the failure comes
// from writing a copy and not from opening the store.
void TestRecovery::copyThatCannotBeWrittenIsSaidOnce()
{
    if (!TestBodyRunsHere(TestIsolation::Unprivileged))
        return;
    ScriptedDialogs dialogs;
    CapturedStandardError error;
    {
        MainWindow window;
        KeepRecoveryCopies(window, stateFolder());
        // The folder no longer takes files once the editor runs.
        QVERIFY(::chmod(QFile::encodeName(stateFolder()).constData(), 0500) == 0);
        window.ButtonAcceptClick();
        // Two different texts, each followed by a full wait, give the keeper two copies to write;
        // the second failure must add no second message.
        for (const char *phase : {"1", "2"}) {
            window.sheet().cells[0].param->setText(QLatin1String(phase));
            QTest::qWait(RecoveryKeeper::kLongestWaitMs + 500);
        }
        QCOMPARE(copies(stateFolder()), QStringList());
        // Lets the window close without saving. The question about unsaved changes has to come
        // even though no copy could be kept.
        dialogs.questionAnswer = Answer::No;
        QVERIFY(window.close());
        QCOMPARE(dialogs.texts(QStringLiteral("question")).size(), 1);
        ::chmod(QFile::encodeName(stateFolder()).constData(), 0700);
    }
    const QString said = error.text();
    // The mode is back at 0700 before the window ends, so removing the lock file cannot fail and
    // add a message of its own.
    QCOMPARE(said.count(QLatin1Char('\n')), 1);
    QVERIFY2(said.endsWith(QStringLiteral(": File access denied; no recovery copy is kept\n")),
             qPrintable(said));
}

void TestRecovery::copyThatCannotBeReplacedIsSaidOnce_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    // With the system's words, and truly: the earlier copy stays.
    QTest::newRow("a full disk") << "full"
                                 << ": I/O error 28 (No space left on device); the earlier "
                                    "recovery copy is kept\n";
    // Between two writes the copy becomes a link to a file of the user's:
    // the next write goes neither through it nor over it.
    QTest::newRow("the copy swapped for a link to a file of the user's")
        << "link"
        << ": File access denied; no recovery copy is kept\n";
}

void TestRecovery::copyThatCannotBeReplacedIsSaidOnce()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    const bool full = fault == QLatin1String("full");
    if (full && !TestBodyRunsHere(TestIsolation::OwnMountNamespace))
        return;
    const QByteArray disk = encoded(m_state->path());
    if (full)
        QVERIFY(::mount("calvex-test", disk.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0);
    const QString users = m_work->filePath(QStringLiteral("bashrc"));
    WriteFileBytes(users, "echo hello\n");
    QVERIFY(::chmod(encoded(users).constData(), 0644) == 0);
    const QByteArray filler = disk + "/filler";

    ScriptedDialogs dialogs;
    CapturedStandardError error;
    QByteArray earlier;
    QString copy;
    {
        MainWindow window;
        RecoveryKeeper *keeper = KeepRecoveryCopies(window, stateFolder());
        copy = keeper->store().copyPath();
        window.ButtonAcceptClick();
        QTest::keyClicks(window.sheet().cells[0].param, QStringLiteral("4"));
        QTRY_VERIFY(QFileInfo::exists(copy));
        earlier = ReadFileBytes(copy);
        if (full) {
            const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            const QByteArray block(4096, 'F');
            while (::write(fd, block.constData(), std::size_t(block.size())) > 0) { }
            ::close(fd);
        } else {
            QVERIFY(QFile::remove(copy));
            QVERIFY(::symlink(encoded(users).constData(), encoded(copy).constData()) == 0);
        }
        for (const char *phase : {"45", "456"}) {
            window.sheet().cells[0].param->setText(QLatin1String(phase));
            QTest::qWait(RecoveryKeeper::kLongestWaitMs + 500);
        }
        if (full)
            QCOMPARE(ReadFileBytes(copy), earlier);
        else
            QVERIFY(QFileInfo(copy).isSymLink());
        dialogs.questionAnswer = Answer::No;
        QVERIFY(window.close());
    }
    if (full) {
        ::unlink(filler.constData());
        ::umount2(disk.constData(), MNT_DETACH);
    } else {
        // Left alone when the copy goes, and the file it leads to as well.
        QVERIFY(QFileInfo(copy).isSymLink());
    }
    QCOMPARE(ReadFileBytes(users), QByteArray("echo hello\n"));
    QCOMPARE(modeOf(users), mode_t(0644));
    QCOMPARE(error.text(), QStringLiteral("calvex: ") + copy + said);
}

void TestRecovery::leftoversAreClearedAway()
{
    // An editor killed with nothing unsaved leaves its lock file, and one
    // killed between its two files an origin; neither is offered, both go.
    // Whatever else the folder holds stays.
    {
        // Makes the folder with the mode a store insists on, then ends, so that files can be
        // planted in it.
        RecoveryStore made(stateFolder());
    }
    // A lock and an origin, both without a copy of the same name beside them.
    const QStringList leftovers {QStringLiteral("10-0000abcd.lock"),
                                 QStringLiteral("11-0000abcd.info")};
    // 13-XYZ.orv ends like a copy but is neither offered nor removed, so the ending alone does not
    // make a file the store's.
    const QStringList others {QStringLiteral("12-0000abcd.bad.orv"), QStringLiteral("notes.txt"),
                              QStringLiteral("13-XYZ.orv")};
    // All of them hold a good circuit, so it is the name and not the content that decides what
    // happens to each.
    for (const QString &name : leftovers + others)
        WriteFileBytes(stateFolder() + QLatin1Char('/') + name, typedCircuit());
    RecoveryStore store;
    QVERIFY(store.leftCopies().empty());
    QStringList kept = entries(stateFolder());
    // The store is still running and has a lock of its own, which would upset the comparison; the
    // count of locks at the end deals with it.
    kept.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".lock")); });
    QStringList expected = others;
    // entries gives its names sorted, so the expected list has to be in the same order.
    expected.sort();
    QCOMPARE(kept, expected);
    QCOMPARE(entries(stateFolder(), QStringLiteral("*.lock")).size(), 1); // the store's own
}

// kept says whether a copy is in the folder after the action, and still there once the window is
// gone.
void TestRecovery::copyFollowsUnsavedWork_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("kept");
    QTest::newRow("saved") << "save" << false;
    QTest::newRow("a failed save") << "save-fails" << true;
    QTest::newRow("opened") << "open" << false;
    QTest::newRow("New") << "new" << false;
    QTest::newRow("New answered No") << "new-no" << true;
    QTest::newRow("Reset all") << "reset" << false;
    QTest::newRow("typed back to what was opened") << "untype" << false;
    QTest::newRow("closed, No") << "close-no" << false;
    QTest::newRow("closed, Yes and saved") << "close-yes" << false;
    QTest::newRow("closed, Cancel") << "close-cancel" << true;
    QTest::newRow("Run") << "run" << true;
}

// Every row starts from an opened file with one character typed and a copy written for it, then
// takes the one action named in the row.
void TestRecovery::copyFollowsUnsavedWork()
{
    QFETCH(QString, then);
    QFETCH(bool, kept);

    const QString opened = m_work->filePath(QStringLiteral("opened.orv"));
    WriteFileBytes(opened, typedCircuit());
    ScriptedDialogs dialogs;
    // On the heap, so that the window can be ended before the last check counts the files.
    auto window = std::make_unique<MainWindow>();
    StartEditor(*window, ParseCommandLine({QStringLiteral("calvex"), opened}));
    CircuitSheet &sheet = window->sheet();

    // Opened: nothing to keep, although every control changed.
    QTest::qWait(RecoveryKeeper::kLongestWaitMs + 500);
    QCOMPARE(copies(stateFolder()), QStringList());

    // The field holds 45; a 6 typed at its end makes 456. The untype row takes it off again and is
    // back at the opened text.
    QTest::keyClick(sheet.cells[0].param, Qt::Key_End);
    QTest::keyClicks(sheet.cells[0].param, QStringLiteral("6"));
    // The copy comes some time after the typing, so this tries again until it is there.
    QTRY_COMPARE(copies(stateFolder()).size(), 1);
    const QString copy = stateFolder() + QLatin1Char('/') + copies(stateFolder()).constFirst();
    QCOMPARE(ReadFileBytes(copy), CircuitFileBytes(sheet));
    QCOMPARE(modeOf(copy), mode_t(0600));

    const QString saved = m_work->filePath(QStringLiteral("saved.orv"));
    if (then == QLatin1String("save")) {
        dialogs.nextFilePath = saved;
        window->Save1Click();
    } else if (then == QLatin1String("save-fails")) {
        // The folder missing does not exist, so the file cannot be made: one error box, and the
        // work counts as unsaved as before.
        dialogs.nextFilePath = m_work->filePath(QStringLiteral("missing/saved.orv"));
        dialogs.confirmAnswer = true;
        window->Save1Click();
        QCOMPARE(dialogs.errors().size(), 1);
    } else if (then == QLatin1String("open")) {
        dialogs.nextFilePath = opened;
        window->OpenClick();
    } else if (then == QLatin1String("new") || then == QLatin1String("new-no")) {
        // The two rows differ in the answer alone: Yes clears the sheet and drops the copy, No
        // leaves both.
        dialogs.confirmAnswer = then == QLatin1String("new");
        window->New1Click();
    } else if (then == QLatin1String("reset")) {
        window->Resetall1Click();
    } else if (then == QLatin1String("untype")) {
        QTest::keyClick(sheet.cells[0].param, Qt::Key_Backspace);
        // Typing back is noticed after a delay, like typing, so this row waits for the copy to go.
        // The other rows that drop it are checked without a wait.
        QTRY_COMPARE(copies(stateFolder()), QStringList());
    } else if (then.startsWith(QLatin1String("close"))) {
        dialogs.questionAnswer = then == QLatin1String("close-no") ? Answer::No
            : then == QLatin1String("close-yes")                   ? Answer::Yes
                                                                   : Answer::Cancel;
        // Needed by the Yes row, where closing goes through the save dialog.
        dialogs.nextFilePath = saved;
        QCOMPARE(window->close(), then != QLatin1String("close-cancel"));
    } else if (then == QLatin1String("run")) {
        window->RunClick();
        // Run fills in empty fields, which changes the sheet again; the copy must follow under the
        // same name.
        QTRY_COMPARE(ReadFileBytes(copy), CircuitFileBytes(sheet)); // Run's fills too
    }
    // Gone at once, with nothing left of the editor but its lock.
    QCOMPARE(copies(stateFolder()).size(), kept ? 1 : 0);
    if (!kept)
        QCOMPARE(entries(stateFolder(), QStringLiteral("*.info")), QStringList());
    // Ends the editor, so the count below shows what outlives it. An editor with no unsaved work
    // takes its lock along and leaves the folder empty.
    window.reset();
    QCOMPARE(entries(stateFolder()).size(), kept ? 3 : 0); // copy, origin, lock
}

// Work is typed and a real box opened at once. The keeper's time runs out behind the box, and the
// copy may come only after it has closed.
void TestRecovery::noCopyWhileABoxShows()
{
    MainWindow window;
    KeepRecoveryCopies(window, stateFolder());
    window.show();
    window.ButtonAcceptClick();
    QTest::keyClicks(window.sheet().cells[0].param, QStringLiteral("45"));

    // The real box, in the middle of nothing: while it shows, no copy.
    bool checked = false;
    // Runs inside the box's own event loop, 700 ms after the keeper's longest wait. A copy not
    // held back by the box would be in the folder by then.
    QTimer::singleShot(RecoveryKeeper::kLongestWaitMs + 700, &window, [&] {
        checked = copies(stateFolder()).isEmpty();
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    // Comes back when the timer has closed the box. If the check inside the timer had not run, the
    // flag would still be false and the case would fail.
    ShowInformation(&window, QStringLiteral("a box"));
    QVERIFY(checked);
    QTRY_COMPARE(copies(stateFolder()).size(), 1);
}

void TestRecovery::copyIsCurrentBeforeACommandsBox()
{
    // Typed, and at once a command whose box then stays open (New's
    // question here): what was typed is already kept when the box shows.
    ScriptedDialogs dialogs;
    MainWindow window;
    KeepRecoveryCopies(window, stateFolder());
    window.ButtonAcceptClick();
    // No event loop runs between this line and New, so a copy written by a timer would come too
    // late; it has to be written as part of the command.
    window.sheet().cells[0].param->setText(QStringLiteral("45"));
    const QByteArray typed = CircuitFileBytes(window.sheet());
    QByteArray keptWhileAsked;
    // Called at the moment the box would show. With no copy, or with more than one, the bytes stay
    // empty and the comparison fails.
    dialogs.onShow = [&](const ScriptedDialogs::Shown &) {
        const QStringList names = copies(stateFolder());
        if (names.size() == 1)
            keptWhileAsked = ReadFileBytes(stateFolder() + QLatin1Char('/') + names.first());
    };
    dialogs.confirmAnswer = false;
    window.New1Click();
    QCOMPARE(keptWhileAsked, typed);
}

void TestRecovery::copyIsGoneBeforeSavesBox()
{
    // The file is whole on disk when "File ... created" shows: a kill while
    // it does must leave nothing to offer at the next start.
    ScriptedDialogs dialogs;
    MainWindow window;
    KeepRecoveryCopies(window, stateFolder());
    window.ButtonAcceptClick();
    window.sheet().cells[0].param->setText(QStringLiteral("45"));
    const QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("saved.orv"));
    dialogs.nextFilePath = saved;
    int copiesWhileTold = -1;
    dialogs.onShow = [&](const ScriptedDialogs::Shown &shown) {
        if (shown.text.startsWith(QLatin1String("File ")))
            copiesWhileTold = int(copies(stateFolder()).size());
    };
    window.Save1Click();
    QCOMPARE(copiesWhileTold, 0);
    QVERIFY(QFileInfo::exists(saved));
}

// The function passed to SessionCommitData answers whether the session lets the program ask the
// user. Both answers are tried in turn, the second on the copy left by the first.
void TestRecovery::sessionEndingUnaskedKeepsTheCopy()
{
    ScriptedDialogs dialogs;
    auto window = std::make_unique<MainWindow>();
    KeepRecoveryCopies(*window, stateFolder());
    window->ButtonAcceptClick();
    QTest::keyClicks(window->sheet().cells[0].param, QStringLiteral("45"));
    // No waiting: the session's end writes what it would lose.
    QVERIFY(window->SessionCommitData([] { return false; }));
    QCOMPARE(copies(stateFolder()).size(), 1);
    const QString copy = stateFolder() + QLatin1Char('/') + copies(stateFolder()).constFirst();
    QCOMPARE(ReadFileBytes(copy), CircuitFileBytes(window->sheet()));
    // The session has been told yes, so this close asks nothing and must not treat the silence as
    // an answer that drops the copy.
    QVERIFY(window->close());
    QVERIFY(dialogs.shown.isEmpty());
    window.reset();
    QCOMPARE(copies(stateFolder()).size(), 1);

    // Where the session lets the program ask, an answer removes it.
    window = std::make_unique<MainWindow>();
    // This answers the offer at the start and makes the left copy the new window's own unsaved
    // work.
    dialogs.questionAnswer = Answer::Yes; // the left copy
    StartEditor(*window, ParseCommandLine({QStringLiteral("calvex")}));
    // Changed between the two questions: the next one is about saving, and No gives the work up,
    // so the copy goes as well.
    dialogs.questionAnswer = Answer::No;
    QVERIFY(window->SessionCommitData([] { return true; }));
    QVERIFY(window->close());
    QCOMPARE(copies(stateFolder()), QStringList());
}

// Covers the three answers, with and without a FILE to open, and with and without a circuit file
// the copy came from.
void TestRecovery::leftCopyIsOffered_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("withOrigin");
    QTest::newRow("Yes") << Answer::Yes << false << true;
    QTest::newRow("Yes, a circuit never saved") << Answer::Yes << false << false;
    QTest::newRow("Yes, started with FILE") << Answer::Yes << true << true;
    QTest::newRow("No") << Answer::No << false << true;
    QTest::newRow("No, started with FILE") << Answer::No << true << true;
    QTest::newRow("Cancel") << Answer::Cancel << false << true;
    QTest::newRow("Cancel, started with FILE") << Answer::Cancel << true << false;
}

void TestRecovery::leftCopyIsOffered()
{
    QFETCH(Answer, answer);
    QFETCH(bool, withFile);
    QFETCH(bool, withOrigin);

    // Left in a folder of its own, from a file there.
    const QString then = m_work->filePath(QStringLiteral("then"));
    QVERIFY(QDir().mkpath(then));
    const QString origin = withOrigin ? then + QStringLiteral("/road.orv") : QString();
    const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
    const QString left = leaveCopy(stateFolder(), typedCircuit(), {origin, then}, written);
    QVERIFY(!left.isEmpty());

    const QString file = m_work->filePath(QStringLiteral("file.orv"));
    WriteFileBytes(file, typedCircuit(QStringLiteral("90")));
    QStringList arguments {QStringLiteral("calvex")};
    if (withFile)
        arguments << QStringLiteral("file.orv"); // as a shell passes it, from the folder started in

    ScriptedDialogs dialogs;
    dialogs.questionAnswer = answer;
    MainWindow window;
    StartEditor(window, ParseCommandLine(arguments));

    const QString question
        = QStringLiteral("Calvex ended without saving changes to %1 (at %2). Restore them?")
              .arg(withOrigin ? QStringLiteral("road.orv in ") + then
                              : QStringLiteral("a new circuit"),
                   written.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QCOMPARE(dialogs.texts(QStringLiteral("question")), QStringList {question});
    QCOMPARE(dialogs.shown.constFirst().kind, QStringLiteral("question")); // before FILE
    // One circuit opened: the copy, or else FILE.
    const bool opens = answer == Answer::Yes || withFile;
    QCOMPARE(dialogs.informations(),
             opens ? QStringList {QStringLiteral("Load  done")} : QStringList());
    CircuitSheet &sheet = window.sheet();
    const bool restored = answer == Answer::Yes;
    // FILE was not opened: said where the user looks, with what to open.
    QCOMPARE(statusPanel(window, 1),
             restored && withFile
                 ? QStringLiteral("file.orv was not opened: the recovered work took its place")
                 : QString());
    if (restored && withFile) {
        // The tip names it whole, from the folder the editor started in.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Panel1"))->toolTip(),
                 file + QStringLiteral(" was not opened: the recovered work took its place"));
    }
    if (restored) {
        // As Open loads it, in the folder it was in, and still unsaved.
        QCOMPARE(CircuitFileBytes(sheet), typedCircuit());
        QVERIFY(!sheet.qubitCount->isEnabled());
        QVERIFY(sheet.cells[0].param->isEnabled());
        QCOMPARE(QDir::currentPath(), then);
        QVERIFY(HasUnsavedChanges(window.editorControls()));
        if (withOrigin)
            QCOMPARE(window.saveDialog()->selectedFiles(), QStringList {origin});
        // Now this editor's copy: the left one is gone, and no other start
        // offers it while this one runs.
        QVERIFY(!QFileInfo::exists(left));
        QCOMPARE(copies(stateFolder()).size(), 1);
        RecoveryStore other;
        QVERIFY(other.leftCopies().empty());
    } else {
        QCOMPARE(CircuitFileBytes(sheet),
                 withFile ? typedCircuit(QStringLiteral("90"))
                          : window.editorControls().savedCircuit);
        QCOMPARE(QFileInfo::exists(left), answer == Answer::Cancel);
        QVERIFY(!HasUnsavedChanges(window.editorControls()));
        // Cancel: offered again at a later start; No: never again.
        RecoveryStore later;
        QCOMPARE(later.leftCopies().size(), answer == Answer::Cancel ? 1u : 0u);
    }
}

// A copy is read once, before its question: Yes loads what was read and
// judged, whatever the file holds by then.
void TestRecovery::restoreLoadsTheCopyAsJudged()
{
    const QString left = leaveCopy(stateFolder(), typedCircuit(), {QString(), m_work->path()});
    QVERIFY(!left.isEmpty());
    ScriptedDialogs dialogs;
    dialogs.questionAnswer = Answer::Yes;
    dialogs.onShow = [&left](const ScriptedDialogs::Shown &box) {
        if (box.kind == QLatin1String("question"))
            WriteFileBytes(left, QByteArray("x"));
    };
    MainWindow window;
    StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
    QCOMPARE(dialogs.texts(QStringLiteral("question")).size(), 1);
    QCOMPARE(dialogs.errors(), QStringList());
    QCOMPARE(dialogs.informations(), QStringList {QStringLiteral("Load  done")});
    QCOMPARE(CircuitFileBytes(window.sheet()), typedCircuit());
    QVERIFY(HasUnsavedChanges(window.editorControls()));
}

// Three copies of different age are left; the offers must come by time, newest first, and stop at
// the first Yes.
void TestRecovery::severalCopiesNewestFirst()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString names[]
        = {QStringLiteral("old.orv"), QStringLiteral("newest.orv"), QStringLiteral("middle.orv")};
    // Seconds of age, matching the names above. The newest is written second, so the order of
    // writing cannot pass for the order of age.
    const int ages[] = {300, 10, 100};
    for (int i = 0; i < 3; ++i) {
        // The index serves as the first phase: old holds 0, newest 1 and middle 2, which later
        // shows the copy that was restored.
        QVERIFY(!leaveCopy(stateFolder(), typedCircuit(QString::number(i)),
                           {m_work->filePath(names[i]), m_work->path()}, now.addSecs(-ages[i]))
                     .isEmpty());
    }
    // No to the newest, Yes to the next: the last waits for another start.
    ScriptedDialogs dialogs;
    dialogs.questionAnswer = Answer::No;
    // A question is on the list before its answer is read, so the count is 2 while the second is
    // being asked, and that one gets Yes.
    dialogs.onShow = [&dialogs](const ScriptedDialogs::Shown &) {
        if (dialogs.texts(QStringLiteral("question")).size() == 2)
            dialogs.questionAnswer = Answer::Yes;
    };
    MainWindow window;
    StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
    const QStringList asked = dialogs.texts(QStringLiteral("question"));
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked[0].contains(QLatin1String(" newest.orv ")));
    QVERIFY(asked[1].contains(QLatin1String(" middle.orv ")));
    // Phase 2 belongs to middle.orv, the second newest.
    QCOMPARE(CircuitFileBytes(window.sheet()), typedCircuit(QStringLiteral("2")));

    RecoveryStore later;
    // No deleted the newest and the open window now holds the middle one, so the oldest is all
    // that is left to offer.
    const std::vector<LeftCopy> left = later.leftCopies();
    QCOMPARE(left.size(), 1u);
    QCOMPARE(left.front().origin.circuitFile, m_work->filePath(names[0]));
}

void TestRecovery::manyCopiesOneAtATime()
{
    // Far more copies than a process may hold files open; each is written
    // as a killed editor leaves it, a second apart.
    constexpr int kCopies = 10000;
    {
        RecoveryStore made(stateFolder());
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray bytes = typedCircuit();
    for (int i = 0; i < kCopies; ++i) {
        const QByteArray name
            = encoded(stateFolder()) + '/' + QByteArray::number(100000 + i) + "-0000abcd.orv";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), std::size_t(bytes.size())), ssize_t(bytes.size()));
        const timespec times[2]
            = {{now.toSecsSinceEpoch() - i, 0}, {now.toSecsSinceEpoch() - i, 0}};
        QCOMPARE(::futimens(fd, times), 0);
        ::close(fd);
    }
    rlimit previous {};
    ::getrlimit(RLIMIT_NOFILE, &previous);
    rlimit lowered = previous;
    lowered.rlim_cur = std::min<rlim_t>(previous.rlim_cur, 1024);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

    // Asked one at a time, newest first, each kept for a later start.
    ScriptedDialogs dialogs;
    dialogs.questionAnswer = Answer::Cancel;
    CapturedStandardError error;
    {
        MainWindow window;
        StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
        // And then the editor works as always, its own copy included.
        window.ButtonAcceptClick();
        QTest::keyClicks(window.sheet().cells[0].param, QStringLiteral("45"));
        QTRY_COMPARE(copies(stateFolder()).size(), kCopies + 1);
    }
    ::setrlimit(RLIMIT_NOFILE, &previous);
    QCOMPARE(error.text(), QString());
    const QStringList asked = dialogs.texts(QStringLiteral("question"));
    QCOMPARE(asked.size(), kCopies);
    QCOMPARE(dialogs.shown.size(), kCopies);
    for (int i : {0, 1, kCopies / 2, kCopies - 1}) {
        QCOMPARE(asked[i],
                 RestoreQuestionText(QString(),
                                     QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() - i)));
    }
    RecoveryStore later;
    QCOMPARE(later.leftCopies().size(), std::size_t(kCopies) + 1); // and the window's
}

void TestRecovery::questionNamesTheFolder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("named");
    const QString home = QDir::homePath();
    QTest::newRow("a folder") << "/data/circuits/road.orv"
                              << "road.orv in /data/circuits";
    QTest::newRow("the root") << "/road.orv"
                              << "road.orv in /";
    QTest::newRow("under the home folder")
        << home + QStringLiteral("/projects/road.orv") << "road.orv in ~/projects";
    QTest::newRow("the home folder") << home + QStringLiteral("/road.orv") << "road.orv in ~";
    // Both ends stay: where it lies, and the folders nearest the file.
    QTest::newRow("a long folder")
        << "/aaaaaaaaa/bbbbbbbbb/ccccccccc/ddddddddd/eeeeeeeee/fffffffff/ggggggggg/road.orv"
        << QStringLiteral("road.orv in /aaaaaaaaa/\u2026/ddddddddd/eeeeeeeee/fffffffff/ggggggggg");
    QTest::newRow("a long last folder")
        << QStringLiteral("/a/") + QString(70, QLatin1Char('b')) + QStringLiteral("/road.orv")
        << QStringLiteral("road.orv in /a/") + QString(70, QLatin1Char('b'));
    QTest::newRow("never saved") << ""
                                 << "a new circuit";
}

void TestRecovery::questionNamesTheFolder()
{
    QFETCH(QString, file);
    QFETCH(QString, named);
    const QDateTime written(QDate(2026, 12, 31), QTime(23, 59, 58));
    QCOMPARE(RestoreQuestionText(file, written),
             QStringLiteral("Calvex ended without saving changes to ") + named
                 + QStringLiteral(" (at 2026-12-31 23:59:58). Restore them?"));
}

void TestRecovery::copiesWithRefusedCountsAreOffered_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a qubit count that is no integer") << typedCircuit().replace(0, 1, "x");
    QTest::newRow("too many qubits") << typedCircuit().replace(0, 1, "12");
    QTest::newRow("too many steps") << typedCircuit().replace("2\r\n3\r\n", "2\r\n17\r\n");
    QTest::newRow("an empty step count") << typedCircuit().replace("2\r\n3\r\n", "2\r\n\r\n");
    QTest::newRow("empty") << QByteArray();
}

void TestRecovery::copiesWithRefusedCountsAreOffered()
{
    QFETCH(QByteArray, bytes);
    const QString then = m_work->filePath(QStringLiteral("then"));
    QVERIFY(QDir().mkpath(then));
    const QString left
        = leaveCopy(stateFolder(), bytes, {then + QStringLiteral("/road.orv"), then});
    QVERIFY(!left.isEmpty());

    // Offered like any other, and given back as Open gives back such a file:
    // every text set, Open's message for the counts, the sheet still in
    // Setup.
    ScriptedDialogs dialogs;
    dialogs.questionAnswer = Answer::Yes;
    CapturedStandardError error;
    MainWindow window;
    StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
    QCOMPARE(error.text(), QString());
    QCOMPARE(dialogs.texts(QStringLiteral("question")).size(), 1);
    QCOMPARE(dialogs.errors(), QStringList {openRefusal(bytes)});
    QCOMPARE(dialogs.informations(), QStringList());
    CircuitSheet &sheet = window.sheet();
    QCOMPARE(textsOf(sheet), textsOf(bytes));
    QVERIFY(sheet.qubitCount->isEnabled());
    QVERIFY(!sheet.cells[0].param->isEnabled());
    QCOMPARE(QDir::currentPath(), then);

    // Still unsaved work, kept as this editor's copy: closing asks.
    QVERIFY(!QFileInfo::exists(left));
    QTRY_COMPARE(copies(stateFolder()).size(), 1);
    QCOMPARE(textsOf(ReadFileBytes(stateFolder() + QLatin1Char('/')
                                   + copies(stateFolder()).constFirst())),
             textsOf(bytes));
    dialogs.questionAnswer = Answer::Cancel;
    QVERIFY(!window.close());
    QCOMPARE(dialogs.texts(QStringLiteral("question")).constLast(),
             QString::fromLatin1(kSaveChangesText));
}

void TestRecovery::unreadableCopyIsSetAside()
{
    if (!TestBodyRunsHere(TestIsolation::Unprivileged))
        return;
    // A good copy, older, behind the one that cannot be read.
    const QString good
        = leaveCopy(stateFolder(), typedCircuit(), {}, QDateTime::currentDateTime().addSecs(-60));
    const QString bad = leaveCopy(stateFolder(), typedCircuit(QStringLiteral("90")), {});
    QVERIFY(::chmod(encoded(bad).constData(), 0) == 0);

    ScriptedDialogs dialogs;
    dialogs.questionAnswer = Answer::Cancel;
    CapturedStandardError error;
    {
        MainWindow window;
        StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
    }
    // Said where a user started from a menu sees it, naming where it is.
    const QString aside = bad.chopped(4) + QStringLiteral(".bad.orv");
    QCOMPARE(dialogs.shown.constFirst().kind, QStringLiteral("information"));
    QCOMPARE(dialogs.informations(),
             QStringList {QStringLiteral("A recovery copy cannot be read (File access denied). "
                                         "It is kept as ")
                          + aside + QLatin1Char('.')});
    QCOMPARE(error.text(),
             QStringLiteral("calvex: ") + bad
                 + QStringLiteral(": File access denied; the recovery copy is kept as ") + aside
                 + QLatin1Char('\n'));
    QVERIFY(!QFileInfo::exists(bad));
    QVERIFY(QFileInfo::exists(aside));
    // Never in the way: the good one is still asked about, and kept.
    QCOMPARE(dialogs.texts(QStringLiteral("question")).size(), 1);
    QVERIFY(QFileInfo::exists(good));
    RecoveryStore later;
    QCOMPARE(later.leftCopies().size(), 1u);
}

void TestRecovery::strangersAreLeftAlone_data()
{
    // What is found where a left editor's file should be.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("offered");
    QTest::newRow("the copy a link to a file of the user's") << ".orv"
                                                             << "link"
                                                             << "a symbolic link" << false;
    QTest::newRow("the copy a named pipe") << ".orv"
                                           << "pipe"
                                           << "a named pipe" << false;
    QTest::newRow("the copy a folder") << ".orv"
                                       << "folder"
                                       << "a folder" << false;
    QTest::newRow("the copy another user's file") << ".orv"
                                                  << "theirs"
                                                  << "another user's file" << false;
    QTest::newRow("the copy a second name of a file of the user's")
        << ".orv"
        << "hard link"
        << "a file with more than one name" << false;
    // The copy itself is good, and offered as work never saved.
    QTest::newRow("its origin a named pipe") << ".info"
                                             << "pipe"
                                             << "a named pipe" << true;
    QTest::newRow("its origin a link") << ".info"
                                       << "link"
                                       << "a symbolic link" << true;
    QTest::newRow("its lock a named pipe") << ".lock"
                                           << "pipe"
                                           << "a named pipe" << false;
    QTest::newRow("its lock a link") << ".lock"
                                     << "link"
                                     << "a symbolic link" << false;
}

void TestRecovery::strangersAreLeftAlone()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QFETCH(bool, offered);

    // A file of the user's elsewhere, which nothing may write or change.
    const QString users = m_work->filePath(QStringLiteral("users.orv"));
    WriteFileBytes(users, typedCircuit(QStringLiteral("7")));
    QVERIFY(::chmod(encoded(users).constData(), 0644) == 0);
    const QDateTime now = QDateTime::currentDateTime();
    const QString good = leaveCopy(stateFolder(), typedCircuit(), {}, now.addSecs(-60));
    const QString left = leaveCopy(stateFolder(), typedCircuit(QStringLiteral("90")),
                                   {m_work->filePath(QStringLiteral("road.orv")), m_work->path()});
    const QString stranger = left.chopped(4) + file;
    if (file == QLatin1String(".lock"))
        WriteFileBytes(stranger, QByteArray()); // as a killed editor leaves it
    QVERIFY(QFile::remove(stranger));
    const QByteArray at = encoded(stranger);
    if (kind == QLatin1String("link")) {
        QVERIFY(::symlink(encoded(users).constData(), at.constData()) == 0);
    } else if (kind == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(at.constData(), 0600) == 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(stranger));
    } else if (kind == QLatin1String("theirs")) {
        if (::geteuid() != 0)
            QSKIP("Giving a file to another user needs root");
        WriteFileBytes(stranger, typedCircuit());
        QVERIFY(::chown(at.constData(), kOtherUser, kOtherUser) == 0);
    } else {
        QVERIFY(::link(encoded(users).constData(), at.constData()) == 0);
    }
    const FolderSnapshot before(m_work->path());

    // No deletes what it asks about: the strongest answer there is.
    ScriptedDialogs dialogs;
    dialogs.questionAnswer = Answer::No;
    CapturedStandardError error;
    {
        MainWindow window;
        StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
        QVERIFY(window.sheet().qubitCount->isEnabled()); // nothing restored
    }
    QStringList asked = dialogs.texts(QStringLiteral("question"));
    QCOMPARE(asked.size(), offered ? 2 : 1);
    if (offered)
        QVERIFY2(asked.constFirst().contains(QLatin1String(" a new circuit ")),
                 qPrintable(asked.constFirst()));
    // Said once, and left as it was; the file it may lead to as well.
    QCOMPARE(error.text(),
             QStringLiteral("calvex: ") + stranger + QStringLiteral(": ") + said
                 + QStringLiteral(", not a recovery copy's file; left alone\n"));
    struct stat info
    { };
    QCOMPARE(::lstat(at.constData(), &info), 0);
    QCOMPARE(FolderSnapshot(m_work->path()).differences(before), QStringList());
    QCOMPARE(modeOf(users), mode_t(0644));
    QVERIFY(!QFileInfo::exists(good));
}

void TestRecovery::failedRestoreChangesNothing_data()
{
    QTest::addColumn<QString>("swap");
    QTest::addColumn<QString>("error");
    QTest::newRow("swapped for a named pipe") << "pipe"
                                              << "File access denied";
    QTest::newRow("swapped for a link to a file of the user's") << "link"
                                                                << "File access denied";
    QTest::newRow("swapped for another file") << "file"
                                              << "File access denied";
    QTest::newRow("removed") << "remove"
                             << "File not found";
}

void TestRecovery::failedRestoreChangesNothing()
{
    QFETCH(QString, swap);
    QFETCH(QString, error);

    const QString then = m_work->filePath(QStringLiteral("then"));
    QVERIFY(QDir().mkpath(then));
    const QString users = m_work->filePath(QStringLiteral("users.orv"));
    WriteFileBytes(users, typedCircuit(QStringLiteral("7")));
    const QString left
        = leaveCopy(stateFolder(), typedCircuit(), {then + QStringLiteral("/road.orv"), then});
    const QString origin = left.chopped(4) + QStringLiteral(".info");
    const QByteArray originBytes = ReadFileBytes(origin);

    // While the question shows, the copy is taken away.
    ScriptedDialogs dialogs;
    dialogs.questionAnswer = Answer::Yes;
    dialogs.onShow = [&](const ScriptedDialogs::Shown &shown) {
        if (shown.kind != QLatin1String("question"))
            return;
        QFile::remove(left);
        const QByteArray at = encoded(left);
        if (swap == QLatin1String("pipe"))
            ::mkfifo(at.constData(), 0600);
        else if (swap == QLatin1String("link"))
            (void)!::symlink(encoded(users).constData(), at.constData());
        else if (swap == QLatin1String("file"))
            WriteFileBytes(left, typedCircuit(QStringLiteral("-1")));
    };
    MainWindow window;
    const QByteArray atStart = CircuitFileBytes(window.sheet());
    StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));

    // Said naming the copy; the sheet, the working directory and whatever
    // is in the copy's place are as they were.
    QCOMPARE(dialogs.errors(), QStringList {left + QStringLiteral(": ") + error});
    QCOMPARE(dialogs.informations(), QStringList());
    QCOMPARE(CircuitFileBytes(window.sheet()), atStart);
    QVERIFY(window.sheet().qubitCount->isEnabled());
    QVERIFY(!HasUnsavedChanges(window.editorControls()));
    QCOMPARE(QDir::currentPath(), m_work->path());
    QCOMPARE(ReadFileBytes(origin), originBytes);
    QCOMPARE(ReadFileBytes(users), typedCircuit(QStringLiteral("7")));
    struct stat info
    { };
    QCOMPARE(::lstat(encoded(left).constData(), &info) == 0, swap != QLatin1String("remove"));
    if (swap == QLatin1String("file"))
        QCOMPARE(ReadFileBytes(left), typedCircuit(QStringLiteral("-1")));
}

// Without ScriptedDialogs the real message box opens, which shows that caption, text and buttons
// are as the scripted cases assume.
void TestRecovery::realQuestionBox()
{
    const QString left = leaveCopy(stateFolder(), typedCircuit(), {});
    QString caption;
    QString text;
    QStringList buttons;
    // Looks for the box until it shows, then presses No.
    QTimer poll;
    // StartEditor does not return while the box is open, so the box is read and answered from a
    // timer that runs in the box's own event loop.
    connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Nothing is showing yet, or something other than a message box; the next tick looks
        // again.
        if (!box)
            return;
        // Stopped before the click, so that no further tick finds the box while it is closing.
        poll.stop();
        caption = box->windowTitle();
        text = box->text();
        // The names are gathered in a loop of their own, before a click can close the box.
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QLatin1String("&No"))
                button->click();
        }
    });
    poll.start(20);
    MainWindow window;
    StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
    QCOMPARE(caption, QStringLiteral("Confirm"));
    QVERIFY2(text.startsWith(
                 QStringLiteral("Calvex ended without saving changes to a new circuit (at ")),
             qPrintable(text));
    // The order of buttons in a box depends on the platform's style, so they are compared sorted.
    buttons.sort();
    QCOMPARE(
        buttons,
        (QStringList {QStringLiteral("&No"), QStringLiteral("&Yes"), QStringLiteral("Cancel")}));
    QVERIFY(!QFileInfo::exists(left));
}

// Three editors share one folder: the first and second run side by side, and the third starts when
// the first is gone and the second still there.
void TestRecovery::twoEditorsAtOnce()
{
    ScriptedDialogs dialogs;
    auto first = std::make_unique<MainWindow>();
    StartEditor(*first, ParseCommandLine({QStringLiteral("calvex")}));
    first->ButtonAcceptClick();
    QTest::keyClicks(first->sheet().cells[0].param, QStringLiteral("45"));
    QTRY_COMPARE(copies(stateFolder()).size(), 1);
    const QString firstCopy = copies(stateFolder()).constFirst();

    // A second editor beside it asks nothing and keeps a copy of its own.
    dialogs.questionAnswer = Answer::No; // would delete what it were asked about
    MainWindow second;
    StartEditor(second, ParseCommandLine({QStringLiteral("calvex")}));
    // The first editor's copy is in the folder at this point, but it is in use.
    QVERIFY(dialogs.shown.isEmpty());
    second.ButtonAcceptClick();
    QTest::keyClicks(second.sheet().cells[0].param, QStringLiteral("90"));
    QTRY_COMPARE(copies(stateFolder()).size(), 2);
    QVERIFY(copies(stateFolder()).contains(firstCopy));

    // The first ends without a word (as a kill would leave it): a third
    // editor is offered the first's copy, never the second's.
    const QByteArray firstBytes = CircuitFileBytes(first->sheet());
    // Destroying the window without closing it asks nothing and drops nothing, so the copy stays
    // and its lock is let go.
    first.reset();
    // Cancel leaves the copy in the folder, so that its bytes can still be read below.
    dialogs.questionAnswer = Answer::Cancel;
    MainWindow third;
    StartEditor(third, ParseCommandLine({QStringLiteral("calvex")}));
    // Two copies are in the folder and one question is asked, so the second editor's was passed
    // over.
    QCOMPARE(dialogs.texts(QStringLiteral("question")).size(), 1);
    QCOMPARE(ReadFileBytes(stateFolder() + QLatin1Char('/') + firstCopy), firstBytes);
}

void TestRecovery::killedEditorIsRestored()
{
    const QByteArray role = qgetenv(kRoleVariable);
    if (role == "type") {
        // The editor that is killed: opens a file, and is typed into as a
        // user types, Run included, until its copy holds it all.
        const QString work = qEnvironmentVariable(kWorkVariable);
        ScriptedDialogs dialogs;
        MainWindow window;
        StartEditor(
            window,
            ParseCommandLine({QStringLiteral("calvex"), work + QStringLiteral("/road.orv")}));
        CircuitSheet &sheet = window.sheet();
        QTest::keyClicks(sheet.cell(0, 1).gate, QStringLiteral("CN"));
        QTest::keyClicks(sheet.cell(1, 2).param, QStringLiteral("-30"));
        QTest::keyClicks(sheet.registers[0], QStringLiteral("|0"));
        window.RunClick();
        QTest::keyClicks(sheet.cell(1, 0).gate, QStringLiteral("h"));
        const QByteArray typed = CircuitFileBytes(sheet);
        const QString folder = RecoveryStore::DefaultFolder();
        QTRY_VERIFY(copies(folder).size() == 1
                    && ReadFileBytes(folder + QLatin1Char('/') + copies(folder).constFirst())
                        == typed);
        WriteFileBytes(work + QStringLiteral("/typed.orv"), typed);
        WriteFileBytes(work + QStringLiteral("/typed.state"),
                       SheetState(sheet).join(QLatin1Char('\n')).toUtf8());
        std::fputs("typed\n", stdout);
        std::fflush(stdout);
        for (;;)
            QTest::qWait(1000);
    }

    const QString work = m_work->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(work));
    WriteFileBytes(work + QStringLiteral("/road.orv"), typedCircuit());
    std::unique_ptr<QProcess> child = startChild("type", work, m_state->path());
    QVERIFY(waitForLine(*child, "typed"));
    // While it runs, nobody else is offered its copy.
    {
        RecoveryStore beside;
        QVERIFY(beside.leftCopies().empty());
    }
    killAndWait(*child);
    QCOMPARE(child->exitStatus(), QProcess::CrashExit);

    ScriptedDialogs dialogs;
    dialogs.questionAnswer = Answer::Yes;
    MainWindow window;
    StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
    QCOMPARE(dialogs.texts(QStringLiteral("question")).size(), 1);
    QVERIFY(
        dialogs.texts(QStringLiteral("question"))
            .constFirst()
            .contains(QStringLiteral("changes to road.orv in ") + work + QStringLiteral(" (at ")));
    const QByteArray typed = ReadFileBytes(work + QStringLiteral("/typed.orv"));
    CircuitSheet &sheet = window.sheet();
    QCOMPARE(CircuitFileBytes(sheet), typed);
    QCOMPARE(QDir::currentPath(), work);
    // The texts and states as typed; the export's marks are no part of a
    // circuit file, and a restored sheet shows none, as after Open.
    QStringList typedState = QString::fromUtf8(ReadFileBytes(work + QStringLiteral("/typed.state")))
                                 .split(QLatin1Char('\n'));
    QStringList state = SheetState(sheet);
    // Nor is the item a selector chose while typing: Open sets texts only.
    static const QRegularExpression notInTheFile(QStringLiteral(" #-?[0-9]+| bold| fuchsia"));
    for (QStringList *list : {&typedState, &state}) {
        for (QString &line : *list)
            line.remove(notInTheFile);
    }
    QCOMPARE(state, typedState);

    // Save writes what was typed, byte for byte, where it came from.
    QCOMPARE(window.saveDialog()->selectedFiles(),
             QStringList {work + QStringLiteral("/road.orv")});
    dialogs.nextFilePath = work + QStringLiteral("/road.orv");
    window.Save1Click();
    QCOMPARE(ReadFileBytes(work + QStringLiteral("/road.orv")), typed);
    QCOMPARE(copies(stateFolder()), QStringList());
}

void TestRecovery::killedEditorKeepsAnyTexts_data()
{
    // In Setup the cells hold texts once an Open has set them and refused
    // the file's counts; then a count is typed as given.
    QTest::addColumn<QString>("count");
    QTest::newRow("Setup, too many qubits") << "12";
    QTest::newRow("Setup, a qubit count that is no integer") << "x";
    QTest::newRow("Setup, an empty qubit count") << "";
    QTest::newRow("Setup, counts that are good") << "2";
    QTest::newRow("Editing") << "editing";
}

void TestRecovery::killedEditorKeepsAnyTexts()
{
    const QString work = qEnvironmentVariable(kWorkVariable);
    if (qgetenv(kRoleVariable) == "counts") {
        const QString count = qEnvironmentVariable(kScenarioVariable);
        ScriptedDialogs dialogs;
        MainWindow window;
        StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
        CircuitSheet &sheet = window.sheet();
        if (count == QLatin1String("editing")) {
            window.ButtonAcceptClick();
        } else {
            dialogs.nextFilePath = work + QStringLiteral("/refused.orv");
            window.OpenClick();
            sheet.qubitCount->lineEdit()->selectAll();
            QTest::keyClick(sheet.qubitCount, Qt::Key_Delete);
            QTest::keyClicks(sheet.qubitCount, count);
            QTest::keyClicks(sheet.registers[0], QStringLiteral("|1"));
        }
        if (sheet.cells[0].param->isEnabled()) {
            QTest::keyClicks(sheet.cell(0, 0).param, QStringLiteral("-30"));
            QTest::keyClicks(sheet.cell(0, 0).gate, QStringLiteral("Ph"));
        }
        const QByteArray typed = CircuitTextBytes(sheet);
        const QString folder = RecoveryStore::DefaultFolder();
        QTRY_VERIFY(copies(folder).size() == 1
                    && ReadFileBytes(folder + QLatin1Char('/') + copies(folder).constFirst())
                        == typed);
        WriteFileBytes(work + QStringLiteral("/typed.orv"), typed);
        std::fputs("typed\n", stdout);
        std::fflush(stdout);
        for (;;)
            QTest::qWait(1000);
    }
    QFETCH(QString, count);

    // A file Open refuses, with texts in its cells and their step.
    const QString folder = m_work->filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    QByteArray refused = typedCircuit();
    refused.replace(0, 1, "9");
    WriteFileBytes(folder + QStringLiteral("/refused.orv"), refused);
    qputenv(kScenarioVariable, count.toLatin1());
    std::unique_ptr<QProcess> child = startChild("counts", folder, m_state->path());
    qunsetenv(kScenarioVariable);
    QVERIFY(waitForLine(*child, "typed"));
    killAndWait(*child);

    ScriptedDialogs dialogs;
    dialogs.questionAnswer = Answer::Yes;
    MainWindow window;
    StartEditor(window, ParseCommandLine({QStringLiteral("calvex")}));
    QCOMPARE(dialogs.texts(QStringLiteral("question")).size(), 1);
    // Every text back as typed, and Open's word on the counts.
    const QByteArray typed = ReadFileBytes(folder + QStringLiteral("/typed.orv"));
    QCOMPARE(textsOf(window.sheet()), textsOf(typed));
    const QString refusal = openRefusal(typed);
    QCOMPARE(dialogs.errors(), refusal.isEmpty() ? QStringList() : QStringList {refusal});
    QCOMPARE(dialogs.informations(),
             refusal.isEmpty() ? QStringList {QStringLiteral("Load  done")} : QStringList());
    QVERIFY(HasUnsavedChanges(window.editorControls()));
    // What the child typed is there, counts as typed included.
    QVERIFY(textsOf(typed) != textsOf(refused));
    if (count != QLatin1String("editing"))
        QCOMPARE(textsOf(typed).constFirst(), count.toLatin1());
}

// Kills a process that does nothing but write copies, at a random moment, and checks that the copy
// found is one of the two texts in full.
void TestRecovery::killDuringTheCopysWriteLeavesNoCutCopy()
{
    // Two copies of different lengths, written in turn as fast as may be.
    QByteArray shorter = typedCircuit();
    // No circuit that could be opened, just the same text 64 times over. The bytes are all that
    // counts here, and the two lengths make a mixture of both easy to see.
    QByteArray longer = shorter.repeated(64);
    if (qgetenv(kRoleVariable) == "write") {
        RecoveryStore store;
        const RecoveryOrigin origin {QStringLiteral("/a.orv"), QDir::currentPath()};
        // One copy is finished before the parent hears of it, so there is one to find however
        // early the kill comes.
        store.write(shorter, origin);
        std::fputs("writing\n", stdout);
        std::fflush(stdout);
        // Even turns write the longer text and odd ones the shorter, so each write replaces a copy
        // of the other length.
        for (quint64 i = 0;; ++i)
            store.write(i % 2 ? shorter : longer, origin);
    }

    for (int round = 0; round < 12; ++round) {
        std::unique_ptr<QProcess> child = startChild("write", m_work->path(), m_state->path());
        QVERIFY(waitForLine(*child, "writing"));
        // Somewhere below 20 ms, a different time in each round, so that the kills fall on
        // different steps of the write.
        QThread::usleep(QRandomGenerator::global()->bounded(20000));
        killAndWait(*child);
        // What ends an unfinished save is done once the folder holds only
        // the editor's own files.
        QTRY_VERIFY(entries(stateFolder()).size() <= 3);
        const QStringList left = copies(stateFolder());
        QCOMPARE(left.size(), 1);
        const QByteArray bytes = ReadFileBytes(stateFolder() + QLatin1Char('/') + left.first());
        QVERIFY2(bytes == shorter || bytes == longer,
                 qPrintable(QStringLiteral("a copy of %1 bytes").arg(bytes.size())));
        // The process that ends a save may hold the lock a moment longer.
        RecoveryStore next;
        std::vector<LeftCopy> found;
        // Looks again until the lock is free. The assignment inside the check keeps the list of
        // the last look for the lines below.
        QTRY_VERIFY((found = next.leftCopies()).size() == 1);
        QCOMPARE(found.front().origin.circuitFile, QStringLiteral("/a.orv"));
        // Clears the folder for the next round, which expects to find exactly one copy.
        next.discard(found.front());
    }
}

void TestRecovery::commandLineKeepsNoCopies_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--export") << QStringList {QStringLiteral("--export"), QStringLiteral("c.orv")};
    QTest::newRow("--picture") << QStringList {QStringLiteral("--picture"),
                                               QStringLiteral("c.orv")};
}

// Runs the real program twice without a display: first with no recovery folder, then with one that
// holds a left copy.
void TestRecovery::commandLineKeepsNoCopies()
{
    QFETCH(QStringList, arguments);
    WriteFileBytes(m_work->filePath(QStringLiteral("c.orv")), typedCircuit());
    // Points the program at this case's state folder, so that the checks look where it would
    // write.
    const QStringList environment {QStringLiteral("XDG_STATE_HOME=") + m_state->path()};

    // No folder made where there is none...
    Outcome run
        = RunWithoutDisplay(QStringLiteral(CALVEX_PROGRAM), arguments, m_work->path(), environment);
    QCOMPARE(run.status, 0);
    QVERIFY(!QFileInfo::exists(stateFolder()));

    // ...and a left copy is neither offered nor touched.
    QVERIFY(!leaveCopy(stateFolder(), typedCircuit(), {}).isEmpty());
    // Taken when the copy has been left and before the second run, so that a file added, changed
    // or removed by the program shows as a difference.
    const FolderSnapshot before(stateFolder());
    run = RunWithoutDisplay(QStringLiteral(CALVEX_PROGRAM), arguments, m_work->path(), environment);
    QCOMPARE(run.status, 0);
    // Nothing on standard error either: the left copy is not so much as mentioned.
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(FolderSnapshot(stateFolder()).differences(before), QStringList());
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
