// Saves killed at any moment, in processes of this test program started
// again, on the file layer alone: the target is always either as it was or
// as the save makes it, whole, and a dying save's watcher leaves alone the
// files it did not make.

#include "filesystem/SaveWatcher.h"
#include "filesystem/WholeFile.h"
#include "support/FileFaults.h"
#include "support/TestFiles.h"
#include "text/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The contents the save-and-kill helper alternates between, unlike from the
// first byte: large, so kills land while it writes, or small, so they land
// near the renames.
QByteArray killedSaveContents(bool newer, int size)
{
    return (newer ? QByteArray("new\r\n") : QByteArray("old\r\n"))
        + QByteArray(size, newer ? 'n' : 'o');
}

// The test program started again as the helper of killedSave(): it saves
// the two contents in turn to the named file until it is killed.
const char kSaveLoopVariable[] = "CALVEX_TEST_SAVE_LOOP";
const char kSaveSizeVariable[] = "CALVEX_TEST_SAVE_SIZE";
const char kSaveNamedVariable[] = "CALVEX_TEST_SAVE_NAMED";
[[maybe_unused]] const bool g_saveLoop = [] {
    const QByteArray target = qgetenv(kSaveLoopVariable);
    if (target.isEmpty())
        return false;
    const int size = qEnvironmentVariableIntValue(kSaveSizeVariable);
    const auto temporary = qEnvironmentVariableIsSet(kSaveNamedVariable) ? TemporaryFile::Named
                                                                         : TemporaryFile::Unnamed;
    const QByteArray contents[2]
        = {killedSaveContents(false, size), killedSaveContents(true, size)};
    std::fputs("saving\n", stdout);
    std::fflush(stdout);
    try {
        for (unsigned i = 1;; ++i)
            WriteWholeFile(QFile::decodeName(target), contents[i % 2], temporary);
    } catch (const CalvexError &error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    std::_Exit(2);
}();

// The test program started again by watcherLeavesOthersFiles(): it watches a
// temporary name it never made, as a save does whose name turned out to be
// taken, and dies before the save is over.
const char kWatchThenDieVariable[] = "CALVEX_TEST_WATCH_THEN_DIE";
[[maybe_unused]] const bool g_watchThenDie = [] {
    const QByteArray folder = qgetenv(kWatchThenDieVariable);
    if (folder.isEmpty())
        return false;
    const int dir = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        std::_Exit(3);
    new SaveWatcher(dir, ".cvxTaken00", "target.orv"); // ends with the program
    std::_Exit(0);
}();

} // namespace

using namespace FileFaults;

class TestKilledSaves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_dir = std::make_unique<ScopedWorkingDirectory>(); }
    void cleanup() { m_dir.reset(); }

    void killedSave_data();
    void killedSave();
    void watcherLeavesOthersFiles_data();
    void watcherLeavesOthersFiles();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<ScopedWorkingDirectory> m_dir;
};

// Killed while it saves, however and wherever, the program leaves the target
// either as it was or as the save makes it, whole, and no temporary file.
void TestKilledSaves::killedSave_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("group");
    QTest::newRow("large saves") << 12 * 1024 * 1024 << false << false;
    QTest::newRow("small saves, kills near the renames") << 100 << false << false;
    // As on a filesystem without unnamed files: the name exists all along.
    QTest::newRow("large saves through a named temporary") << 12 * 1024 * 1024 << true << false;
    QTest::newRow("small saves through a named temporary") << 100 << true << false;
    // The whole process group killed at once, as timeout(1) or a closed
    // session does: the save's watcher is in a session of its own.
    QTest::newRow("group kills, small saves") << 100 << false << true;
    QTest::newRow("group kills, small saves through a named temporary") << 100 << true << true;
    QTest::newRow("group kills, large saves through a named temporary")
        << 12 * 1024 * 1024 << true << true;
}

void TestKilledSaves::killedSave()
{
    QFETCH(int, size);
    QFETCH(bool, named);
    QFETCH(bool, group);
    const QString target = path(QStringLiteral("target.orv"));
    const QByteArray older = killedSaveContents(false, size);
    const QByteArray newer = killedSaveContents(true, size);
    // How long one save takes here, so the kills fall all over a few of them.
    const auto start = std::chrono::steady_clock::now();
    const auto temporary = named ? TemporaryFile::Named : TemporaryFile::Unnamed;
    WriteWholeFile(target, newer, temporary);
    WriteWholeFile(target, older, temporary);
    const auto once = (std::chrono::steady_clock::now() - start) / 2;
    const int spread = int(std::max<qint64>(
        3, 3 * std::chrono::duration_cast<std::chrono::milliseconds>(once).count()));

    std::mt19937 random(20261224);
    int kills = 0;
    int olderKept = 0;
    // CALVEX_TEST_KILLS sets the kills a signal, for a longer run.
    const int rounds = std::max(1, qEnvironmentVariableIntValue("CALVEX_TEST_KILLS"));
    for (const int signal : {SIGKILL, SIGTERM, SIGHUP}) {
        for (int round = 0; round < (rounds > 1 ? rounds : 25); ++round) {
            WriteFileBytes(target, older);
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kSaveLoopVariable), target);
            environment.insert(QString::fromLatin1(kSaveSizeVariable), QString::number(size));
            if (named)
                environment.insert(QString::fromLatin1(kSaveNamedVariable), QStringLiteral("1"));
            child.setProcessEnvironment(environment);
            if (group)
                child.setChildProcessModifier([] { ::setpgid(0, 0); });
            child.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(60 * 1000));
            QCOMPARE(child.readAll(), QByteArray("saving\n"));
            const int delay = std::uniform_int_distribution<int>(0, spread)(random);
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            const pid_t pid = pid_t(child.processId());
            QCOMPARE(::kill(group ? -pid : pid, signal), 0);
            QVERIFY(child.waitForFinished(60 * 1000));
            const QString where = QStringLiteral("signal %1 after %2 ms: ").arg(signal).arg(delay);
            QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                     qPrintable(where + QString::fromLocal8Bit(child.readAllStandardError())));
            // What the save leaves is there once its last process is gone.
            const auto entries = [this] {
                return QDir(m_dir->path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                               | QDir::NoDotAndDotDot);
            };
            QTRY_VERIFY2_WITH_TIMEOUT(entries() == QStringList {QStringLiteral("target.orv")},
                                      qPrintable(where + entries().join(QLatin1Char(' '))),
                                      10 * 1000);
            const QByteArray bytes = ReadFileBytes(target);
            QVERIFY2(bytes == older || bytes == newer,
                     qPrintable(where + QStringLiteral("%1 bytes").arg(bytes.size())));
            ++kills;
            olderKept += bytes == older;
        }
    }
    qInfo("%d kills over %d ms each, %d left the older file", kills, spread, olderKept);
}

void TestKilledSaves::watcherLeavesOthersFiles_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("the name is another running program's") << true;
    QTest::newRow("the name is a killed run's stale file") << false;
}

// A save that dies while it watches a name it did not make (the name was
// taken when it tried it) never renames that file over its target: a file
// another program holds is left to it, even once that program has let go of
// it elsewhere, and a stale one goes.
void TestKilledSaves::watcherLeavesOthersFiles()
{
    QFETCH(bool, held);
    const QString target = path(QStringLiteral("target.orv"));
    const QString taken = path(QStringLiteral(".cvxTaken00"));
    WriteFileBytes(target, kEarlier);
    WriteFileBytes(taken, QByteArray("another program's file"));
    const int other = ::open(QFile::encodeName(taken).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(other >= 0);
    if (held)
        QCOMPARE(::flock(other, LOCK_EX), 0);

    // The watcher keeps a copy of the write end of this pipe until it is
    // gone: the end of the pipe is the end of both processes.
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray variable
        = QByteArray(kWatchThenDieVariable) + '=' + QFile::encodeName(m_dir->path());
    char *const argv[] = {const_cast<char *>(program.constData()), nullptr};
    char *const envp[] = {const_cast<char *>(variable.constData()), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    QCOMPARE(spawned, 0);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QString finished = path(QStringLiteral("other.orv"));
    if (held) {
        // The watcher waits while the other program holds its file...
        pollfd watcher {ends[0], POLLIN, 0};
        QCOMPARE(::poll(&watcher, 1, 200), 0);
        QCOMPARE(ReadFileBytes(target), kEarlier);
        QVERIFY(QFileInfo::exists(taken));
        // ...which ends its own save, naming the file its own target.
        QVERIFY(QFile::rename(taken, finished));
        ::close(other);
    }
    char byte = 0;
    while (::read(ends[0], &byte, 1) > 0) { }
    ::close(ends[0]);
    if (!held)
        ::close(other);

    QCOMPARE(ReadFileBytes(target), kEarlier);
    QVERIFY(!QFileInfo::exists(taken));
    if (held)
        QCOMPARE(ReadFileBytes(finished), QByteArray("another program's file"));
}

QTEST_GUILESS_MAIN(TestKilledSaves)
#include "tst_killedsaves.moc"
