// Run's faults, made for real and met through the main window and --export:
// an export file that cannot be written, a full disk, a removed folder, too
// many open files, a limit on file sizes. Each shows its message, the program
// goes on, the files written before stay whole, and no descriptor stays open.

#include "sheet/StatusWidgets.h"
#include "support/FileFaults.h"
#include "support/FolderSnapshot.h"
#include "support/ProgramRun.h"
#include "support/TestChild.h"
#include "support/WindowFaults.h"
#include "ui/Startup.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <optional>
#include <sys/resource.h>

Q_DECLARE_METATYPE(TestIsolation)

using namespace FileFaults;

class TestExportFaults : public QObject, private WindowFaultsFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUpWindow(); }
    void cleanup() { tearDownWindow(); }

    void runFaults_data();
    void runFaults();
    void exportUnderFileSizeLimit_data();
    void exportUnderFileSizeLimit();
};

void TestExportFaults::runFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<TestIsolation>("isolation");
    // One letter for each export file, in the order Run writes them: before
    // the Run "e" holds kEarlier, "a" is absent, "f" is a folder; after it
    // "w" holds what Run writes.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("error");

    const auto here = TestIsolation::InThisProcess;
    const auto nobody = TestIsolation::Unprivileged;
    QTest::newRow("QuantLinstp.txt is a folder") << Fault::FolderInTheWay << here << "feee"
                                                 << "feee"
                                                 << "File access denied";
    QTest::newRow("QuantReg.txt is a folder") << Fault::FolderInTheWay << here << "efee"
                                              << "wfee"
                                              << "File access denied";
    QTest::newRow("QuantPhase.txt is a folder") << Fault::FolderInTheWay << here << "eefe"
                                                << "wwfe"
                                                << "File access denied";
    QTest::newRow("QuantGate.txt is a folder") << Fault::FolderInTheWay << here << "aaaf"
                                               << "wwwf"
                                               << "File access denied";
    QTest::newRow("read-only folder") << Fault::ReadOnlyFolder << nobody << "aaaa"
                                      << "aaaa"
                                      << "File access denied";
    // Files that exist may be rewritten in a folder that cannot take new ones.
    QTest::newRow("read-only folder holding some of the files")
        << Fault::ReadOnlyFolder << nobody << "eeae"
        << "wwae"
        << "File access denied";
    // A file is written whole or not at all: none is left cut short.
    QTest::newRow("filesystem full")
        << Fault::FullFilesystem << TestIsolation::OwnMountNamespace << "aaaa"
        << "aaaa"
        << "I/O error 28";
    QTest::newRow("filesystem full, earlier files there")
        << Fault::FullFilesystem << TestIsolation::OwnMountNamespace << "eeee"
        << "eeee"
        << "I/O error 28";
    // Like every other missing folder, and not "File not found".
    QTest::newRow("working folder removed") << Fault::RemovedFolder << here << "aaaa"
                                            << "aaaa"
                                            << "Invalid filename";
    QTest::newRow("too many open files")
        << Fault::TooManyOpenFiles << TestIsolation::FewDescriptors << "eeee"
        << "eeee"
        << "Too many open files";
}

void TestExportFaults::runFaults()
{
    QFETCH(Fault, fault);
    QFETCH(TestIsolation, isolation);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, error);
    if (!TestBodyRunsHere(isolation))
        return;

    startEditing();
    const QString folder = path(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(folder));
    std::optional<FullFilesystem> disk;
    if (fault == Fault::FullFilesystem) {
        disk.emplace(folder);
        QVERIFY2(disk->mounted(), "cannot mount a small filesystem");
    }
    const auto exportPath
        = [&folder](int k) { return folder + QLatin1Char('/') + kExportFiles[std::size_t(k)]; };
    for (int k = 0; k < 4; ++k) {
        if (before[k] == QLatin1Char('f'))
            QVERIFY(QDir().mkdir(exportPath(k)));
        else if (before[k] == QLatin1Char('e'))
            WriteFileBytes(exportPath(k), kEarlier);
    }
    if (fault == Fault::FullFilesystem)
        QVERIFY(disk->fill());
    if (fault == Fault::ReadOnlyFolder)
        QVERIFY(setMode(folder, 0555));
    if (fault == Fault::TooManyOpenFiles) {
        const QString warm = path(QStringLiteral("warm"));
        QVERIFY(QDir().mkpath(warm + QStringLiteral("/QuantLinstp.txt")));
        QVERIFY(QDir::setCurrent(warm));
        m_form->RunClick();
        QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("File access denied")});
        m_dialogs->shown.clear();
    }
    QVERIFY(QDir::setCurrent(folder));
    if (fault == Fault::RemovedFolder)
        QVERIFY(QDir().rmdir(folder));

    {
        std::optional<DescriptorsExhausted> exhausted;
        if (fault == Fault::TooManyOpenFiles)
            exhausted.emplace();
        m_form->RunClick();
    }

    QCOMPARE(m_dialogs->errors(), QStringList {error});
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    for (int k = 0; k < 4; ++k) {
        const QString file = exportPath(k);
        const char *name = qPrintable(kExportFiles[std::size_t(k)]);
        switch (after[k].toLatin1()) {
        case 'w':
            QVERIFY2(ReadFileBytes(file) == kExported[std::size_t(k)], name);
            break;
        case 'e':
            QVERIFY2(ReadFileBytes(file) == kEarlier, name);
            break;
        case 'a':
            QVERIFY2(!QFileInfo::exists(file), name);
            break;
        default:
            QVERIFY2(QFileInfo(file).isDir(), name);
        }
    }
    QVERIFY(m_form->findChild<StatusPanels *>()->panelText(0) != kDone);
    QVERIFY(isEditing());

    // The program goes on: in a folder that takes them, Run writes all four.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_dialogs->shown.clear();
    m_form->RunClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_form->findChild<StatusPanels *>()->panelText(0), kDone);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(ReadFileBytes(path(kExportFiles[std::size_t(k)])), kExported[std::size_t(k)]);
}

void TestExportFaults::exportUnderFileSizeLimit_data()
{
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("Run in the window") << false;
    QTest::newRow("--export under ulimit -f 0") << true;
}

// Under a limit on file sizes that no export file fits, Run fails and the
// previous export stays whole: no file is left empty beside the others.
void TestExportFaults::exportUnderFileSizeLimit()
{
    QFETCH(bool, commandLine);
    if (!commandLine && !TestBodyRunsHere(TestIsolation::SmallFileSizeLimit))
        return;
    SetUpApplication(); // as the program starts
    startEditing();
    for (const QString &file : kExportFiles)
        WriteFileBytes(path(file), kEarlier);
    const QString input = path(QStringLiteral("input.orv"));
    WriteFileBytes(input, circuitFile("2", "3"));
    const QString refused = QStringLiteral("I/O error %1").arg(EFBIG);

    if (commandLine) {
        const QString shell = QStringLiteral("ulimit -f 0 && exec \"$0\" --export input.orv");
        const Outcome outcome = RunWithoutDisplay(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), shell, QStringLiteral(CALVEX_PROGRAM)}, m_dir->path());
        QCOMPARE(outcome.status, 1);
        QCOMPARE(outcome.out, QByteArray());
        QVERIFY2(outcome.err.contains(refused.toUtf8()), outcome.err.constData());
    } else {
        rlimit previous {};
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limit = previous;
        limit.rlim_cur = 0;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        m_form->RunClick();
        ::setrlimit(RLIMIT_FSIZE, &previous);
        QCOMPARE(m_dialogs->errors(), QStringList {refused});
    }
    for (const QString &file : kExportFiles)
        QVERIFY2(ReadFileBytes(path(file)) == kEarlier, qPrintable(file));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

QTEST_MAIN(TestExportFaults)
#include "tst_exportfaults.moc"
