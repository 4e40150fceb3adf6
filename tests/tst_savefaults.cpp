// Save's faults, made for real and met through the main window's commands: a
// folder, disk or name that fails, a limit on file sizes, a file that is more
// than its name (other hard links, another owner, a link), the temporaries
// killed runs left, and Save after Save. Each shows its message, the program
// goes on, files the command did not mean to change stay as they were, and no
// descriptor stays open.

#include "files/CircuitFile.h"
#include "sheet/Selector.h"
#include "support/FileFaults.h"
#include "support/FolderSnapshot.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"
#include "support/TestChild.h"
#include "support/WindowFaults.h"
#include "ui/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a save must keep of the file it writes.
enum class Kept {
    HardLinks,
    OtherOwner,
    ReadOnlyFolder,
    LinkToFile,
    DanglingLink,
    LinkChain,
    FullDisk,
};

// Makes the folders for a path of exactly total bytes under folder, whose
// last name is lastName bytes long; returns the path.
QString pathOfLength(const QString &folder, int total, int lastName)
{
    QString path = folder;
    for (;;) {
        const int left = total - int(QFile::encodeName(path).size()) - 1 - lastName;
        if (left <= 0)
            break;
        // A folder of up to 200 bytes, leaving at least 2 for the next one.
        const int size = left <= 200 ? left - 1 : std::min(200, left - 3);
        if (size <= 0)
            break;
        path += QLatin1Char('/') + QString(size, QLatin1Char('d'));
        if (!QDir().mkdir(path))
            return QString();
    }
    const int last = total - int(QFile::encodeName(path).size()) - 1;
    return path + QLatin1Char('/') + QString(last - 4, QLatin1Char('n')) + QStringLiteral(".orv");
}

} // namespace

Q_DECLARE_METATYPE(Kept)
Q_DECLARE_METATYPE(TestIsolation)

using namespace FileFaults;

class TestSaveFaults : public QObject, private WindowFaultsFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUpWindow(); }
    void cleanup() { tearDownWindow(); }

    void saveFaults_data();
    void saveFaults();
    void saveLongNames_data();
    void saveLongNames();
    void saveUnderFileSizeLimit_data();
    void saveUnderFileSizeLimit();
    void saveKeepsWhatTheFileIs_data();
    void saveKeepsWhatTheFileIs();
    void staleTemporaries_data();
    void staleTemporaries();
    void saveAfterSave();
};

void TestSaveFaults::saveFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<TestIsolation>("isolation");
    QTest::addColumn<QString>("error");

    const auto here = TestIsolation::InThisProcess;
    QTest::newRow("folder does not exist") << Fault::MissingFolder << here << "Invalid filename";
    QTest::newRow("link into a folder that does not exist")
        << Fault::LinkIntoMissingFolder << here << "Invalid filename";
    QTest::newRow("a folder has the name") << Fault::FolderInTheWay << here << "File access denied";
    QTest::newRow("a device") << Fault::DeviceFull << here << "File access denied";
    QTest::newRow("filesystem full")
        << Fault::FullFilesystem << TestIsolation::OwnMountNamespace << "I/O error 28";
    QTest::newRow("read-only folder")
        << Fault::ReadOnlyFolder << TestIsolation::Unprivileged << "File access denied";
    QTest::newRow("read-only file")
        << Fault::ReadOnlyFile << TestIsolation::Unprivileged << "File access denied";
    QTest::newRow("too many open files")
        << Fault::TooManyOpenFiles << TestIsolation::FewDescriptors << "Too many open files";
}

void TestSaveFaults::saveFaults()
{
    QFETCH(Fault, fault);
    QFETCH(TestIsolation, isolation);
    QFETCH(QString, error);
    if (!TestBodyRunsHere(isolation))
        return;

    startEditing();
    // An earlier circuit that a save into place would destroy.
    QString folder = m_dir->path();
    std::optional<FullFilesystem> disk;
    if (fault == Fault::FullFilesystem || fault == Fault::ReadOnlyFolder) {
        folder = path(QStringLiteral("place"));
        QVERIFY(QDir().mkdir(folder));
    }
    if (fault == Fault::FullFilesystem) {
        disk.emplace(folder);
        QVERIFY2(disk->mounted(), "cannot mount a small filesystem");
    }
    const QString earlier = folder + QStringLiteral("/earlier.orv");
    WriteFileBytes(earlier, circuitFile("1", "1"));

    QString target = earlier;
    switch (fault) {
    case Fault::MissingFolder:
        target = path(QStringLiteral("no such folder/circuit.orv"));
        break;
    case Fault::LinkIntoMissingFolder:
        target = path(QStringLiteral("link.orv"));
        QCOMPARE(::symlink("no such folder/circuit.orv", QFile::encodeName(target).constData()), 0);
        break;
    case Fault::FolderInTheWay:
        target = path(QStringLiteral("folder.orv"));
        QVERIFY(QDir().mkdir(target));
        break;
    case Fault::DeviceFull:
        // A link, so the working directory the dialog sets stays here.
        target = path(QStringLiteral("full.orv"));
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
        break;
    case Fault::FullFilesystem:
        QVERIFY(disk->fill());
        break;
    case Fault::ReadOnlyFolder:
        // A file that is there would be written in place; a new one cannot be made.
        target = folder + QStringLiteral("/new.orv");
        QVERIFY(setMode(folder, 0555));
        break;
    case Fault::ReadOnlyFile:
        QVERIFY(setMode(earlier, 0444));
        break;
    case Fault::TooManyOpenFiles:
    default:
        break;
    }

    std::optional<DescriptorsExhausted> exhausted;
    if (fault == Fault::TooManyOpenFiles) {
        m_dialogs->nextFilePath = path(QStringLiteral("no such folder/warm.orv"));
        m_form->Save1Click();
        QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("Invalid filename")});
        m_dialogs->shown.clear();
        m_dialogs->afterChoice = [&exhausted] { exhausted.emplace(); };
    }
    const FolderSnapshot before(m_dir->path());
    m_dialogs->nextFilePath = target;
    m_form->Save1Click();
    exhausted.reset();

    QCOMPARE(m_dialogs->errors(), QStringList {error});
    QVERIFY(m_dialogs->informations().isEmpty());
    QCOMPARE(OpenFilesUnder(m_dir->path()) + OpenFilesUnder(QStringLiteral("/dev/full")),
             QStringList());
    QCOMPARE(FolderSnapshot(m_dir->path()).differences(before), QStringList());
    QCOMPARE(ReadFileBytes(earlier), circuitFile("1", "1"));
    QVERIFY(isEditing());

    if (fault == Fault::FullFilesystem) {
        // With room again, the same save replaces the earlier file.
        QVERIFY(disk->freeSpace());
        checkSaveWorks(earlier);
    } else {
        checkSaveWorks(path(QStringLiteral("after.orv")));
    }
}

void TestSaveFaults::saveLongNames_data()
{
    QTest::addColumn<int>("pathBytes");
    QTest::addColumn<int>("nameBytes");

    QTest::newRow("name of 248 bytes") << 0 << 248;
    QTest::newRow("name of 255 bytes") << 0 << 255;
    QTest::newRow("path of 4,088 bytes") << 4088 << 40;
    QTest::newRow("path of 4,095 bytes") << 4095 << 40;
    QTest::newRow("path of 4,095 bytes, name of 255") << 4095 << 255;
}

// Every name and path the system takes can be saved: the temporary name does
// not make them longer.
void TestSaveFaults::saveLongNames()
{
    QFETCH(int, pathBytes);
    QFETCH(int, nameBytes);

    startEditing();
    QString target;
    if (pathBytes == 0) {
        target = path(QString(nameBytes - 4, QLatin1Char('n')) + QStringLiteral(".orv"));
    } else {
        target = pathOfLength(m_dir->path(), pathBytes, nameBytes);
        QVERIFY(!target.isEmpty());
    }
    QCOMPARE(QFile::encodeName(target).size(),
             pathBytes == 0 ? QFile::encodeName(target).size() : qsizetype(pathBytes));
    QCOMPARE(QFile::encodeName(QFileInfo(target).fileName()).size(), qsizetype(nameBytes));
    // Once new, once over the file it made.
    checkSaveWorks(target);
    checkSaveWorks(target);
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    QCOMPARE(QDir(QFileInfo(target).path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList {QFileInfo(target).fileName()});
}

void TestSaveFaults::saveUnderFileSizeLimit_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced file") << false;
    QTest::newRow("file with other hard links, written in place") << true;
}

// Past a limit on file sizes the save fails like a full disk, and the
// program lives on; the earlier file stays whole and no temporary is left.
void TestSaveFaults::saveUnderFileSizeLimit()
{
    QFETCH(bool, inPlace);
    if (!TestBodyRunsHere(TestIsolation::SmallFileSizeLimit))
        return;
    SetUpApplication(); // as the program starts

    startEditing();
    const QString earlier = path(QStringLiteral("earlier.orv"));
    WriteFileBytes(earlier, circuitFile("1", "1"));
    if (inPlace)
        QCOMPARE(::link(QFile::encodeName(earlier).constData(),
                        QFile::encodeName(path(QStringLiteral("other name.orv"))).constData()),
                 0);
    const FolderSnapshot before(m_dir->path());
    const QStringList descriptors = openFiles();
    rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    limit.rlim_cur = 100;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    m_dialogs->nextFilePath = earlier;
    m_form->Save1Click();
    ::setrlimit(RLIMIT_FSIZE, &previous);

    QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("I/O error %1").arg(EFBIG)});
    QCOMPARE(m_dialogs->informations(), QStringList());
    QCOMPARE(openFiles().join(QStringLiteral("; ")), descriptors.join(QStringLiteral("; ")));
    QCOMPARE(FolderSnapshot(m_dir->path()).differences(before), QStringList());
    QVERIFY(isEditing());
    checkSaveWorks(earlier);
}

void TestSaveFaults::saveKeepsWhatTheFileIs_data()
{
    QTest::addColumn<Kept>("kept");
    QTest::addColumn<TestIsolation>("isolation");

    const auto here = TestIsolation::InThisProcess;
    QTest::newRow("other hard links") << Kept::HardLinks << here;
    QTest::newRow("owned by another user") << Kept::OtherOwner << here;
    QTest::newRow("writable file in a folder the user may not write")
        << Kept::ReadOnlyFolder << TestIsolation::Unprivileged;
    QTest::newRow("link to a file") << Kept::LinkToFile << here;
    QTest::newRow("dangling link") << Kept::DanglingLink << here;
    QTest::newRow("chain of relative links") << Kept::LinkChain << here;
    QTest::newRow("other hard links, disk full")
        << Kept::FullDisk << TestIsolation::OwnMountNamespace;
}

// Where a new file renamed over the old would change what it is, the save
// writes in place, after making sure the disk has room; a link is written
// through, never replaced.
void TestSaveFaults::saveKeepsWhatTheFileIs()
{
    QFETCH(Kept, kept);
    QFETCH(TestIsolation, isolation);
    if (!TestBodyRunsHere(isolation))
        return;
    if (kept == Kept::OtherOwner && ::geteuid() != 0)
        QSKIP("Only root can save a file that another user owns");

    startEditing();
    const QString folder = path(QStringLiteral("place"));
    QVERIFY(QDir().mkdir(folder));
    std::optional<FullFilesystem> disk;
    if (kept == Kept::FullDisk) {
        disk.emplace(folder);
        QVERIFY2(disk->mounted(), "cannot mount a small filesystem");
        // More than the page the earlier file has.
        sheet().cell(0, 0).param->setText(QString(10000, QLatin1Char('9')));
    }
    const QString file = folder + QStringLiteral("/circuit.orv"); // what is written
    QString chosen = file; // what the dialog gives
    QString other; // another name of the same file
    const QByteArray earlier = circuitFile("1", "1");
    if (kept != Kept::DanglingLink)
        WriteFileBytes(file, earlier);
    const QByteArray name = QFile::encodeName(file);
    switch (kept) {
    case Kept::HardLinks:
    case Kept::FullDisk:
        other = folder + QStringLiteral("/other name.orv");
        QCOMPARE(::link(name.constData(), QFile::encodeName(other).constData()), 0);
        break;
    case Kept::OtherOwner:
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        break;
    case Kept::ReadOnlyFolder:
        QVERIFY(setMode(folder, 0555));
        break;
    case Kept::LinkToFile:
    case Kept::DanglingLink:
        chosen = path(QStringLiteral("chosen.orv"));
        QVERIFY(QFile::link(file, chosen));
        break;
    case Kept::LinkChain:
        chosen = path(QStringLiteral("first.orv"));
        QCOMPARE(::symlink("second.orv", QFile::encodeName(chosen).constData()), 0);
        QCOMPARE(::symlink("place/circuit.orv",
                           QFile::encodeName(path(QStringLiteral("second.orv"))).constData()),
                 0);
        break;
    }
    if (disk)
        QVERIFY(disk->fill());
    struct stat was
    { };
    ::stat(name.constData(), &was);
    const FolderSnapshot before(m_dir->path());
    const QStringList descriptors = openFiles();

    m_dialogs->nextFilePath = chosen;
    m_form->Save1Click();

    QCOMPARE(openFiles().join(QStringLiteral("; ")), descriptors.join(QStringLiteral("; ")));
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    if (kept == Kept::FullDisk) {
        // Found before the first byte changed.
        QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("I/O error 28")});
        QCOMPARE(FolderSnapshot(m_dir->path()).differences(before), QStringList());
        QVERIFY(disk->freeSpace());
        checkSaveWorks(chosen);
        QCOMPARE(ReadFileBytes(other), ReadFileBytes(file));
        return;
    }
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_dialogs->informations(),
             QStringList {QStringLiteral("File %1 created").arg(chosen)});
    QCOMPARE(ReadFileBytes(file), CircuitFileBytes(sheet()));
    struct stat now
    { };
    QCOMPARE(::stat(name.constData(), &now), 0);
    QStringList changed {QStringLiteral("place/circuit.orv")};
    if (kept == Kept::HardLinks || kept == Kept::OtherOwner || kept == Kept::ReadOnlyFolder) {
        QCOMPARE(now.st_ino, was.st_ino);
        QCOMPARE(now.st_uid, was.st_uid);
    }
    if (kept == Kept::HardLinks) {
        changed << QStringLiteral("place/other name.orv");
        QCOMPARE(ReadFileBytes(other), ReadFileBytes(file));
        QCOMPARE(now.st_nlink, nlink_t(2));
    }
    // The links stay as they were, chosen.orv and the chain included.
    QCOMPARE(FolderSnapshot(m_dir->path()).differencesBesides(before, changed), QStringList());
}

void TestSaveFaults::staleTemporaries_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("a Save into the folder") << "save";
    QTest::newRow("a Run into the folder") << "run";
    QTest::newRow("start-up in the folder") << "start-up";
}

// The temporaries a killed run left in a folder go at the next Save, Run or
// start-up there; the ones another running program holds locked, another
// user's, and files merely named alike stay.
void TestSaveFaults::staleTemporaries()
{
    QFETCH(QString, when);
    startEditing();
    const QString folder = path(QStringLiteral("place"));
    QVERIFY(QDir().mkdir(folder));
    const auto at
        = [&folder](const char *name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    for (const char *name : {".cvxStale1", ".cvx9ZZZZZ", ".cvxHeld00", ".cvxOthers", ".cvxlonger1",
                             ".cvxshort", "cvxNoDot00"})
        WriteFileBytes(at(name), kEarlier);
    // A save in another program that is still running.
    const int held = ::open(QFile::encodeName(at(".cvxHeld00")).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);
    QStringList kept {QStringLiteral(".cvxHeld00"), QStringLiteral(".cvxlonger1"),
                      QStringLiteral(".cvxshort"), QStringLiteral("cvxNoDot00")};
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(at(".cvxOthers")).constData(), 65534, 65534), 0);
    else
        QFile::remove(at(".cvxOthers"));
    if (::geteuid() == 0)
        kept << QStringLiteral(".cvxOthers");

    if (when == QLatin1String("save")) {
        m_dialogs->nextFilePath = at("circuit.orv");
        m_form->Save1Click();
        kept << QStringLiteral("circuit.orv");
    } else if (when == QLatin1String("run")) {
        QVERIFY(QDir::setCurrent(folder));
        m_form->RunClick();
        for (const QString &file : kExportFiles)
            kept << file;
    } else {
        // The editor finds no display here and stops; the folder is swept first.
        const Outcome outcome = RunWithoutDisplay(QStringLiteral(CALVEX_PROGRAM), {}, folder);
        QCOMPARE(outcome.status, 1);
    }
    ::close(held);
    QCOMPARE(m_dialogs->errors(), QStringList());
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    kept.sort();
    QCOMPARE(left, kept);
}

// Answers the real file dialog, shown and run as for a user: the file is
// chosen and the dialog accepted from inside its own event loop, and Qt's
// question whether to replace the file answered Yes.
class RunningDialogs : public ScriptedDialogs
{
public:
    bool runFileDialog(QFileDialog &dialog) override
    {
        QTimer::singleShot(0, &dialog, [this, &dialog] {
            dialog.selectFile(nextFilePath);
            QTimer::singleShot(0, [] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Yes)->click();
            });
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        return dialog.exec() == QDialog::Accepted;
    }
};

// Save after Save in the window holds no more memory than the first: the
// dialog's header is drawn with the same picture every time, where Qt's
// model made a new one for the pixmap cache to keep each time.
void TestSaveFaults::saveAfterSave()
{
    startEditing();
    m_dialogs.reset();
    RunningDialogs dialogs;
    dialogs.nextFilePath = path(QStringLiteral("circuit.orv"));
    const auto heapInUse = [] { return qint64(::mallinfo2().uordblks); };
    constexpr int kWarmUp = 20;
    constexpr int kSaves = 600;
    qint64 before = 0;
    for (int i = 0; i < kWarmUp + kSaves; ++i) {
        m_form->Save1Click();
        QCOMPARE(dialogs.errors(), QStringList());
        dialogs.shown.clear(); // what the test keeps of each save
        if (i + 1 == kWarmUp)
            before = heapInUse();
    }
    const qint64 grown = heapInUse() - before;
    QCOMPARE(ReadFileBytes(dialogs.nextFilePath), CircuitFileBytes(sheet()));
    // About 0.75 KB a save, 450 KB here, before; noise of a few KB now.
    QVERIFY2(grown < 96 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(grown)));

    const auto *view = m_form->findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    const auto decoration = [view] {
        return qvariant_cast<QIcon>(
                   view->model()->headerData(0, Qt::Horizontal, Qt::DecorationRole))
            .cacheKey();
    };
    QCOMPARE(decoration(), decoration());
}

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
