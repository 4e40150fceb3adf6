// Faults of the disk and of the files a user opens, made for real and met
// through the main window's commands: each shows its message, the program
// goes on, files the command did not mean to change stay as they were, and
// no descriptor stays open.

#include "files/CircuitFile.h"
#include "filesystem/SaveWatcher.h"
#include "filesystem/WholeFile.h"
#include "sheet/Messages.h"
#include "sheet/Selector.h"
#include "sheet/StatusWidgets.h"
#include "support/CircuitFiles.h"
#include "support/FolderSnapshot.h"
#include "support/ProgramRun.h"
#include "support/ScriptedDialogs.h"
#include "support/SheetFixture.h"
#include "support/TestChild.h"
#include "text/Errors.h"
#include "text/TextCodec.h"
#include "ui/MainWindow.h"
#include "ui/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const std::array<QString, 4> kExportFiles
    = {QStringLiteral("QuantLinstp.txt"), QStringLiteral("QuantReg.txt"),
       QStringLiteral("QuantPhase.txt"), QStringLiteral("QuantGate.txt")};
// The four files for the circuit startEditing() makes.
const std::array<QByteArray, 4> kExported
    = {QByteArray("2 3"), QByteArray("NoP 1 "), QByteArray("45 0 -360 +7 $10 0 "),
       QByteArray("1 2 3 0 9 0 ")};
const QByteArray kEarlier("earlier contents\r\n");
const QString kDone = QStringLiteral("Export to text files done");

// A circuit file as the program writes it: n x s, every initial state
// "NoP", every cell an empty phase and "I".
QByteArray circuitFile(const QByteArray &qubits, const QByteArray &steps)
{
    return CircuitFileOf(BlankCircuit(qubits, steps));
}

// Answers the file dialog, then makes a fault between the user's choice and
// the command's use of it (the chosen file vanishes, say).
class ChoosingDialogs : public ScriptedDialogs
{
public:
    std::function<void()> afterChoice;

    bool runFileDialog(QFileDialog &dialog) override
    {
        const bool chosen = ScriptedDialogs::runFileDialog(dialog);
        if (afterChoice)
            std::exchange(afterChoice, nullptr)();
        return chosen;
    }
};

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Takes every descriptor this process may still open, so the next open fails
// with "too many open files"; gives them back when it goes.
//
// The sanitizer build's type checks need a spare descriptor of their own (they
// read memory through a pipe) and take every object for a broken one without
// it. So a case first meets an ordinary failure on the same path, which has
// every type on it checked while descriptors are still free.
class DescriptorsExhausted
{
public:
    DescriptorsExhausted()
    {
        waitForThreadsToStart();
        ::getrlimit(RLIMIT_NOFILE, &m_previous);
        int highest = 2;
        const QStringList open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System);
        for (const QString &fd : open)
            highest = std::max(highest, fd.toInt());
        rlimit lowered = m_previous;
        lowered.rlim_cur = rlim_t(highest) + 1;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (;;) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                break;
            m_fillers.push_back(fd);
        }
    }
    ~DescriptorsExhausted()
    {
        for (const int fd : m_fillers)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_previous);
    }
    DescriptorsExhausted(const DescriptorsExhausted &) = delete;
    DescriptorsExhausted &operator=(const DescriptorsExhausted &) = delete;

private:
    // A thread that Qt or GLib starts makes its wake-up descriptor before it
    // names itself, and cannot go on without one: so no descriptor is taken
    // while a thread of the process (a file dialog's, say) still has the
    // name it inherited.
    static void waitForThreadsToStart()
    {
        const auto name = [](const QString &task) {
            QFile comm(task + QStringLiteral("/comm"));
            return comm.open(QIODevice::ReadOnly) ? comm.readAll() : QByteArray();
        };
        const QString self = QStringLiteral("/proc/self/task/%1").arg(::getpid());
        const QByteArray inherited = name(self);
        QDeadlineTimer deadline(10 * 1000);
        while (!deadline.hasExpired()) {
            const QDir tasks(QStringLiteral("/proc/self/task"));
            bool started = true;
            for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString path = tasks.filePath(task);
                if (path != self && name(path) == inherited)
                    started = false;
            }
            if (started)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        qWarning("a thread did not name itself within 10 s");
    }

    rlimit m_previous {};
    std::vector<int> m_fillers;
};

// A filesystem of 64 KiB over folder, seen by this process only (it runs in
// a mount namespace of its own), and a filler that takes all of its space.
class FullFilesystem
{
public:
    explicit FullFilesystem(const QString &folder)
        : m_folder(QFile::encodeName(folder))
    {
        m_mounted
            = ::mount("calvex-test", m_folder.constData(), "tmpfs", 0, "size=64k,mode=0777") == 0;
    }
    ~FullFilesystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    FullFilesystem(const FullFilesystem &) = delete;
    FullFilesystem &operator=(const FullFilesystem &) = delete;

    bool mounted() const { return m_mounted; }

    // Writes the filler until the disk is full; true when it is.
    bool fill()
    {
        const QByteArray path = m_folder + "/filler";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'F');
        int error = 0;
        while (error == 0) {
            if (::write(fd, block.constData(), std::size_t(block.size())) < 0)
                error = errno;
        }
        ::close(fd);
        return error == ENOSPC;
    }
    bool freeSpace() { return ::unlink((m_folder + "/filler").constData()) == 0; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// A hang guard, not a timing check. Were a command to wait on a pipe, the
// guard opens the pipe's other end after a while, so the command goes on and
// the test fails instead of hanging; anything else that stalls ends the test
// program with a message.
class HangGuard
{
public:
    explicit HangGuard(QStringList pipes = {})
        : m_pipes(std::move(pipes))
        , m_thread([this] { watch(); })
    { }
    ~HangGuard()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
        for (const int fd : m_opened)
            ::close(fd);
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

    bool released() const { return m_released; }

private:
    void watch()
    {
        using namespace std::chrono_literals;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, 10s, [this] { return m_done; }))
            return;
        for (const QString &pipe : m_pipes) {
            const int fd
                = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                m_opened.push_back(fd);
        }
        m_released = true;
        if (!m_wake.wait_for(lock, 30s, [this] { return m_done; }))
            qFatal("a command still runs after 40 s: it waits on a file or reads without end");
    }

    QStringList m_pipes;
    std::vector<int> m_opened;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_released = false;
    std::thread m_thread; // last: it starts once the rest is there
};

// Every file and device this process holds open, by path, counted from
// /proc/self/fd; pipes, sockets, folders and the event descriptors that Qt's
// file dialogs keep are left out.
QStringList openFiles()
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    QStringList open;
    for (const QString &fd : descriptors.entryList(QDir::System)) {
        const QString target = QFileInfo(descriptors.filePath(fd)).symLinkTarget();
        // The file dialogs' folder model reads folders on a thread of its own
        // (one it closed meanwhile has no target).
        if (!target.isEmpty() && !target.startsWith(descriptors.path() + QLatin1Char('/'))
            && !QFileInfo(target).isDir())
            open << target;
    }
    open.sort();
    return open;
}

enum class Special { Fifo, Socket, ZeroDevice };

// Who owns a symbolic link at a name the program writes, and where it is.
enum class LinkPlace {
    OthersInSharedFolder, // another user's, in a sticky folder all may write
    OthersInPlainFolder, // another user's, in a folder only its owner writes
    FolderOwnersInSharedFolder, // the shared folder's owner's
    OwnInSharedFolder, // the user's own
};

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

// Makes a pipe, a socket or a link to /dev/zero at path; true when made.
bool makeSpecial(const QString &path, Special kind)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(name.constData(), 0644) == 0;
    case Special::Socket: {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (std::size_t(name.size()) >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The socket's name stays once the socket is closed.
        const bool bound
            = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    case Special::ZeroDevice:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    }
    return false;
}

// The largest the process has been since resetPeak(), over its size then.
class PeakMemory
{
public:
    // False where the kernel cannot reset the peak.
    bool reset()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return false;
        clear.close();
        m_start = field("VmRSS:");
        return m_start > 0;
    }
    qint64 growthKiB() const { return field("VmHWM:") - m_start; }

private:
    static qint64 field(const char *name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }
    qint64 m_start = 0;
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

enum class Fault {
    MissingFolder,
    LinkIntoMissingFolder,
    FolderInTheWay,
    DeviceFull,
    FullFilesystem,
    ReadOnlyFolder,
    ReadOnlyFile,
    TooManyOpenFiles,
    Vanished,
    Unreadable,
    MadeUnreadable,
    BinaryFile,
    RemovedFolder,
};

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Special)
Q_DECLARE_METATYPE(LinkPlace)
Q_DECLARE_METATYPE(Kept)
Q_DECLARE_METATYPE(TestIsolation)

class TestFileFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void saveFaults_data();
    void saveFaults();
    void runFaults_data();
    void runFaults();
    void openFaults_data();
    void openFaults();
    void openHugeFile_data();
    void openHugeFile();
    void notPlainFiles_data();
    void notPlainFiles();
    void plantedLinks_data();
    void plantedLinks();
    void cutLinesAreTold_data();
    void cutLinesAreTold();
    void killedSave_data();
    void killedSave();
    void saveLongNames_data();
    void saveLongNames();
    void saveUnderFileSizeLimit_data();
    void saveUnderFileSizeLimit();
    void saveKeepsWhatTheFileIs_data();
    void saveKeepsWhatTheFileIs();
    void watcherLeavesOthersFiles_data();
    void watcherLeavesOthersFiles();
    void staleTemporaries_data();
    void staleTemporaries();
    void exportUnderFileSizeLimit_data();
    void exportUnderFileSizeLimit();
    void concurrentExports();
    void commandLineEscapes_data();
    void commandLineEscapes();
    void closedStandardStreams_data();
    void closedStandardStreams();
    void saveAfterSave();
    void errorReportShortensHugeTexts_data();
    void errorReportShortensHugeTexts();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    CircuitSheet &sheet() { return m_form->sheet(); }
    // Accept 2 x 3, and texts that Run fills and normalises.
    void startEditing();
    bool isEditing();
    bool cellsEnabled(bool enabled);
    void checkSaveWorks(const QString &target);

    std::unique_ptr<ScopedWorkingDirectory> m_dir;
    std::unique_ptr<ChoosingDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_form;
};

void TestFileFaults::init()
{
    m_dir = std::make_unique<ScopedWorkingDirectory>();
    m_dialogs = std::make_unique<ChoosingDialogs>();
    m_form = std::make_unique<MainWindow>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestFileFaults::cleanup()
{
    m_form.reset();
    m_dialogs.reset();
    // Whatever a case locked, its folder must still be removable.
    setMode(m_dir->path(), 0700);
    QDirIterator it(m_dir->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        if (!it.fileInfo().isSymLink())
            setMode(entry, it.fileInfo().isDir() ? 0700 : 0600);
    }
    m_dir.reset();
}

void TestFileFaults::startEditing()
{
    sheet().qubitCount->setEditText(QStringLiteral("2"));
    sheet().stepCount->setEditText(QStringLiteral("3"));
    m_form->ButtonAcceptClick();
    QVERIFY(isEditing());
    sheet().registers[0]->setEditText(QStringLiteral("|1>"));
    const std::array<std::pair<const char *, const char *>, 6> texts = {{
        {"+7", "h"},
        {"$10", "Cntr"},
        {"0", "X"},
        {"45", "H"},
        {"", "Ph"},
        {"-360", "CN"},
    }};
    for (int k = 0; k < 6; ++k) {
        SheetCell &cell = sheet().cell(k / 3, k % 3);
        cell.param->setText(QString::fromLatin1(texts[std::size_t(k)].first));
        cell.gate->setEditText(QString::fromLatin1(texts[std::size_t(k)].second));
    }
}

bool TestFileFaults::isEditing()
{
    return !sheet().qubitCount->isEnabled()
        && m_form->findChild<QPushButton *>(QStringLiteral("ButtonExport"))->isEnabled()
        && m_form->findChild<QAction *>(QStringLiteral("Save1"))->isEnabled();
}

bool TestFileFaults::cellsEnabled(bool enabled)
{
    return std::all_of(sheet().cells.begin(), sheet().cells.end(), [enabled](SheetCell &cell) {
        return cell.param->isEnabled() == enabled && cell.gate->isEnabled() == enabled;
    });
}

// The program goes on: the same sheet saves to a good place.
void TestFileFaults::checkSaveWorks(const QString &target)
{
    m_dialogs->shown.clear();
    m_dialogs->nextFilePath = target;
    m_form->Save1Click();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_dialogs->informations(),
             QStringList {QStringLiteral("File %1 created").arg(target)});
    QCOMPARE(ReadFileBytes(target).count("\r\n"), kCircuitFileLines);
}

void TestFileFaults::saveFaults_data()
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

void TestFileFaults::saveFaults()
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

void TestFileFaults::runFaults_data()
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

void TestFileFaults::runFaults()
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

void TestFileFaults::openFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<TestIsolation>("isolation");
    QTest::addColumn<QString>("error");

    const auto here = TestIsolation::InThisProcess;
    QTest::newRow("vanished after it was chosen") << Fault::Vanished << here << "File not found";
    QTest::newRow("a folder") << Fault::FolderInTheWay << here << "File access denied";
    QTest::newRow("unreadable") << Fault::Unreadable << TestIsolation::Unprivileged
                                << "File access denied";
    QTest::newRow("made unreadable after it was chosen")
        << Fault::MadeUnreadable << TestIsolation::Unprivileged << "File access denied";
    QTest::newRow("too many open files")
        << Fault::TooManyOpenFiles << TestIsolation::FewDescriptors << "Too many open files";
    // Its first line, without the CR, is the qubit count.
    QTest::newRow("binary file") << Fault::BinaryFile << here
                                 << TextCodec::decode(QByteArray("'\0\x01\x7F\x80\x9D\xFF", 7))
            + QStringLiteral("' is not a valid integer value");
}

void TestFileFaults::openFaults()
{
    QFETCH(Fault, fault);
    QFETCH(TestIsolation, isolation);
    QFETCH(QString, error);
    if (!TestBodyRunsHere(isolation))
        return;

    startEditing();
    QString chosen = path(QStringLiteral("chosen.orv"));
    QByteArray bytes = circuitFile("2", "3");
    if (fault == Fault::BinaryFile) {
        bytes = QByteArray("\0\x01\x7F\r\x80\x9D\xFF\n", 8);
        for (int i = 0; i < 64 * 1024; ++i)
            bytes += char((i * 7919 + 13) % 251);
    }
    if (fault == Fault::FolderInTheWay)
        QVERIFY(QDir().mkdir(chosen));
    else
        WriteFileBytes(chosen, bytes);
    if (fault == Fault::Unreadable)
        QVERIFY(setMode(chosen, 0));

    if (fault == Fault::TooManyOpenFiles) {
        m_dialogs->nextFilePath = path(QStringLiteral("missing.orv"));
        m_form->OpenClick();
        QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("File not found")});
        m_dialogs->shown.clear();
    }
    std::optional<FolderSnapshot> before(m_dir->path());
    std::optional<DescriptorsExhausted> exhausted;
    m_dialogs->afterChoice = [&] {
        if (fault == Fault::Vanished)
            QFile::remove(chosen);
        else if (fault == Fault::MadeUnreadable)
            setMode(chosen, 0);
        before.emplace(m_dir->path());
        if (fault == Fault::TooManyOpenFiles)
            exhausted.emplace();
    };
    m_dialogs->confirmAnswer = true;
    m_dialogs->nextFilePath = chosen;
    m_form->OpenClick();
    exhausted.reset();

    QCOMPARE(m_dialogs->errors(), QStringList {error});
    QCOMPARE(m_dialogs->informations(), QStringList());
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    QCOMPARE(FolderSnapshot(m_dir->path()).differences(*before), QStringList());
    if (fault == Fault::MadeUnreadable || fault == Fault::Unreadable) {
        QVERIFY(setMode(chosen, 0644));
        QCOMPARE(ReadFileBytes(chosen), bytes);
    }
    // The mode stays Editing, the cells disabled; a file that could not be
    // read leaves the grid cleared, one that was read leaves its texts.
    QVERIFY(isEditing());
    QVERIFY(cellsEnabled(false));
    if (fault == Fault::BinaryFile) {
        QCOMPARE(sheet().qubitCount->currentText(),
                 TextCodec::decode(QByteArray("\0\x01\x7F\x80\x9D\xFF", 6)));
    } else {
        QCOMPARE(sheet().qubitCount->currentText(), QStringLiteral("2"));
        QVERIFY(sheet().cell(1, 0).param->text().isEmpty());
        QVERIFY(sheet().cell(1, 0).gate->currentText().isEmpty());
    }

    // The program goes on: a good file opens.
    const QString good = path(QStringLiteral("good.orv"));
    WriteFileBytes(good, circuitFile("3", "4"));
    m_dialogs->shown.clear();
    m_dialogs->nextFilePath = good;
    m_form->OpenClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_dialogs->informations(), QStringList {QStringLiteral("Load  done")});
    QVERIFY(cellsEnabled(true));
}

void TestFileFaults::openHugeFile_data()
{
    QTest::addColumn<bool>("sparse");
    QTest::newRow("a first line of 320 MB") << false;
    QTest::newRow("a sparse file of 4 GB") << true;
}

void TestFileFaults::openHugeFile()
{
    QFETCH(bool, sparse);
    // Nearly all of the file is its first line: real bytes in large blocks,
    // or a hole that reads as NULs; removed at the end whatever happens.
    const QString huge = path(QStringLiteral("huge.orv"));
    struct Remove
    {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeHuge {huge};
    const QByteArray rest = QByteArray("\r\n") + circuitFile("2", "3").mid(3);
    const char fill = sparse ? '\0' : 'A';
    {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        constexpr qint64 kBlock = 8 * 1024 * 1024;
        if (sparse) {
            QVERIFY(file.resize(qint64(4) * 1024 * 1024 * 1024));
            QVERIFY(file.seek(file.size()));
        } else {
            const QByteArray block(kBlock, fill);
            for (int i = 0; i < 40; ++i)
                QCOMPARE(file.write(block), kBlock);
        }
        QCOMPARE(file.write(rest), qint64(rest.size()));
    }
    const qint64 size = QFileInfo(huge).size();
    QVERIFY(size > 300 * 1024 * 1024);

    // The dialog built and a file opened, so the peak below is the huge file's.
    const QString small = path(QStringLiteral("small.orv"));
    WriteFileBytes(small, circuitFile("2", "3"));
    m_dialogs->nextFilePath = small;
    m_form->OpenClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    m_dialogs->shown.clear();

    PeakMemory peak;
    const bool measured = peak.reset();
    m_dialogs->nextFilePath = huge;
    m_form->OpenClick();
    // Each line keeps only what a control holds: a few MB at most.
    if (measured)
        QVERIFY2(peak.growthKiB() < 16 * 1024, qPrintable(QString::number(peak.growthKiB())));
    else
        qWarning("The kernel cannot reset the peak memory; it is not checked");

    // The qubit count holds what a control can hold of the line, and the
    // conversion error quotes it whole; the box shows its two ends.
    const QString qubits = sheet().qubitCount->currentText();
    QCOMPARE(qubits.size(), qsizetype(kMaxTextLength));
    QCOMPARE(qubits, QString(qubits.size(), QLatin1Char(fill)));
    QCOMPARE(m_dialogs->errors(),
             QStringList {QLatin1Char('\'') + qubits
                          + QStringLiteral("' is not a valid integer value")});
    QVERIFY(m_dialogs->informations().isEmpty());
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    QCOMPARE(QFileInfo(huge).size(), size);
    QVERIFY(cellsEnabled(false));

    std::unique_ptr<QMessageBox> box(MakeErrorReportBox(m_form.get(), m_dialogs->errors().at(0)));
    const QString shown = box->text();
    const QString ends(kDisplayedEnds, QLatin1Char(fill));
    QCOMPARE(shown,
             QLatin1Char('\'') + ends
                 + QStringLiteral("\u2026 (%1 characters left out) \u2026")
                       .arg(qubits.size() - 2 * kDisplayedEnds)
                 + ends + QStringLiteral("' is not a valid integer value."));
    QVERIFY(box->sizeHint().height() < m_form->screen()->availableGeometry().height());

    // The window is usable: a new circuit is accepted and runs.
    m_dialogs->shown.clear();
    m_form->Resetall1Click();
    startEditing();
    m_form->RunClick();
    QCOMPARE(m_dialogs->errors(), QStringList());
    QCOMPARE(m_form->findChild<StatusPanels *>()->panelText(0), kDone);
}

void TestFileFaults::notPlainFiles_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Special>("kind");

    const QString chosen = QStringLiteral("chosen.orv");
    QTest::newRow("Open a FIFO with no writer") << "open" << chosen << Special::Fifo;
    QTest::newRow("Open a socket") << "open" << chosen << Special::Socket;
    QTest::newRow("Open /dev/zero") << "open" << chosen << Special::ZeroDevice;
    QTest::newRow("Save onto a FIFO") << "save" << chosen << Special::Fifo;
    QTest::newRow("Save onto a socket") << "save" << chosen << Special::Socket;
    QTest::newRow("Save onto /dev/zero") << "save" << chosen << Special::ZeroDevice;
    QTest::newRow("Run where QuantReg.txt is a FIFO") << "run" << kExportFiles[1] << Special::Fifo;
    QTest::newRow("Run where QuantLinstp.txt is a socket")
        << "run" << kExportFiles[0] << Special::Socket;
    QTest::newRow("Run where QuantGate.txt is /dev/zero")
        << "run" << kExportFiles[3] << Special::ZeroDevice;
}

// Only regular files are read or written: anything else is refused at once,
// before it could make the window wait, and nothing else changes.
void TestFileFaults::notPlainFiles()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(Special, kind);

    startEditing();
    for (const QString &file : kExportFiles) {
        if (file != name)
            WriteFileBytes(path(file), kEarlier);
    }
    const QString special = path(name);
    QVERIFY(makeSpecial(special, kind));
    const FolderSnapshot before(m_dir->path());
    const QStringList descriptors = openFiles();

    bool released = false;
    {
        const HangGuard guard(kind == Special::Fifo ? QStringList {special} : QStringList());
        m_dialogs->nextFilePath = special;
        if (command == QLatin1String("open"))
            m_form->OpenClick();
        else if (command == QLatin1String("save"))
            m_form->Save1Click();
        else
            m_form->RunClick();
        released = guard.released();
    }
    QVERIFY2(!released, "the command waited on the file or read it without end");

    QCOMPARE(m_dialogs->errors(), QStringList {QStringLiteral("File access denied")});
    QCOMPARE(m_dialogs->informations(), QStringList());
    QCOMPARE(openFiles().join(QStringLiteral("; ")), descriptors.join(QStringLiteral("; ")));
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    // Run wrote the files before the refused one, and nothing else changed.
    QStringList written;
    for (std::size_t k = 0; command == QLatin1String("run") && kExportFiles[k] != name; ++k) {
        written << kExportFiles[k];
        QCOMPARE(ReadFileBytes(path(kExportFiles[k])), kExported[k]);
    }
    QCOMPARE(FolderSnapshot(m_dir->path()).differencesBesides(before, written), QStringList());
    QVERIFY(isEditing());
    if (command == QLatin1String("open"))
        QVERIFY(cellsEnabled(false));
    checkSaveWorks(path(QStringLiteral("after.orv")));
}

void TestFileFaults::plantedLinks_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<LinkPlace>("place");
    QTest::addColumn<bool>("dangling");
    QTest::addColumn<bool>("followed");

    struct Case
    {
        const char *name;
        LinkPlace place;
        bool dangling;
        bool followed;
    };
    const Case cases[] = {
        {"another user's link in a sticky folder all may write", LinkPlace::OthersInSharedFolder,
         false, false},
        {"another user's dangling link in a sticky folder all may write",
         LinkPlace::OthersInSharedFolder, true, false},
        {"another user's link in a folder not shared", LinkPlace::OthersInPlainFolder, false, true},
        {"the folder owner's link in a sticky folder all may write",
         LinkPlace::FolderOwnersInSharedFolder, false, true},
        {"the user's own dangling link in a sticky folder all may write",
         LinkPlace::OwnInSharedFolder, true, true},
    };
    for (const char *command : {"save", "run", "picture"}) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", command, c.name)
                << QString::fromLatin1(command) << c.place << c.dangling << c.followed;
        }
    }
}

// Save, Run and --picture follow a symbolic link only where the kernel's
// protected_symlinks would, whatever the system is set to: a link another
// user planted in a shared sticky folder is refused and nothing is written.
void TestFileFaults::plantedLinks()
{
    QFETCH(QString, command);
    QFETCH(LinkPlace, place);
    QFETCH(bool, dangling);
    QFETCH(bool, followed);
    // Only root can give a link or a folder to another user; as root the
    // program then meets a link that is not its own, as in a shared folder.
    if (place != LinkPlace::OwnInSharedFolder && ::geteuid() != 0)
        QSKIP("Only root can plant a link owned by another user");

    startEditing();
    const QString folder = path(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(folder));
    if (place != LinkPlace::OthersInPlainFolder)
        QVERIFY(setMode(folder, 01777));
    if (place == LinkPlace::FolderOwnersInSharedFolder)
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

    int file = dangling ? 0 : 3; // for Run: QuantLinstp.txt or QuantGate.txt
    QString name = kExportFiles[std::size_t(file)];
    if (command == QLatin1String("save"))
        name = QStringLiteral("circuit.orv");
    else if (command == QLatin1String("picture"))
        name = QStringLiteral("picture.svg");
    const QString aim = path(QStringLiteral("simulator/") + name);
    QVERIFY(QDir().mkpath(QFileInfo(aim).path()));
    if (!dangling)
        WriteFileBytes(aim, kEarlier);
    const QString link = folder + QLatin1Char('/') + name;
    QVERIFY(QFile::link(aim, link));
    if (place != LinkPlace::OwnInSharedFolder)
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    const QString input = path(QStringLiteral("input.orv"));
    WriteFileBytes(input, circuitFile("1", "1"));
    const FolderSnapshot before(m_dir->path());

    QStringList errors;
    QStringList written;
    if (command == QLatin1String("picture")) {
        const Outcome outcome = RunWithoutDisplay(
            QStringLiteral(CALVEX_PROGRAM),
            {QStringLiteral("--picture"), input, QStringLiteral("--output"), link}, m_dir->path());
        QCOMPARE(outcome.status, followed ? 0 : 1);
        QCOMPARE(outcome.out, QByteArray());
        if (!followed)
            QVERIFY2(outcome.err.contains("File access denied"), outcome.err.constData());
    } else {
        if (command == QLatin1String("save")) {
            m_dialogs->nextFilePath = link;
            m_form->Save1Click();
        } else {
            QVERIFY(QDir::setCurrent(folder));
            m_form->RunClick();
            for (int k = 0; k < (followed ? 4 : file); ++k) {
                if (k != file)
                    written << QStringLiteral("shared/") + kExportFiles[std::size_t(k)];
            }
        }
        errors = m_dialogs->errors();
        QCOMPARE(errors,
                 followed ? QStringList() : QStringList {QStringLiteral("File access denied")});
    }
    QCOMPARE(OpenFilesUnder(m_dir->path()), QStringList());
    if (followed) {
        written << QStringLiteral("simulator/") + name;
        QVERIFY(ReadFileBytes(aim) != kEarlier);
        QVERIFY(!ReadFileBytes(aim).isEmpty());
    }
    // The link stays a link, and what it points at changes only when followed.
    QCOMPARE(FolderSnapshot(m_dir->path()).differencesBesides(before, written), QStringList());
    QVERIFY(QFileInfo(link).isSymLink());
}

void TestFileFaults::cutLinesAreTold_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QList<int>>("longLines");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("told");

    const int longer = kMaxTextLength + 1000;
    const QString text = QStringLiteral(
        "Lines of the file cut to the 32767 characters a field holds: %1. Saving writes the cut "
        "texts.");
    QTest::newRow("one phase") << QByteArray("16") << QList<int> {11} << longer
                               << text.arg(QStringLiteral("11"));
    QTest::newRow("an initial state, a gate and the last line")
        << QByteArray("16") << QList<int> {3, 12, 266} << longer
        << text.arg(QStringLiteral("3, 12 and 266"));
    QTest::newRow("five lines, all named")
        << QByteArray("16") << QList<int> {11, 12, 13, 14, 15} << longer
        << text.arg(QStringLiteral("11, 12, 13, 14 and 15"));
    QTest::newRow("eight lines, five named")
        << QByteArray("16") << QList<int> {11, 12, 13, 14, 15, 16, 17, 18} << longer
        << text.arg(QStringLiteral("11, 12, 13, 14, 15 and 3 more"));
    // Cell (0, 15) lies outside 1 step: its texts are reset, nothing cut is kept.
    QTest::newRow("only outside the dimensions")
        << QByteArray("1") << QList<int> {41, 42} << longer << QString();
    QTest::newRow("as long as a field holds")
        << QByteArray("16") << QList<int> {11} << int(kMaxTextLength) << QString();
}

// A line longer than a control holds is cut, and the user is told which,
// after "Load  done"; a later save writes the texts as cut.
void TestFileFaults::cutLinesAreTold()
{
    QFETCH(QByteArray, steps);
    QFETCH(QList<int>, longLines);
    QFETCH(int, length);
    QFETCH(QString, told);

    startEditing();
    QByteArrayList lines = circuitFile("8", steps).split('\n');
    for (const int line : longLines)
        lines[line - 1] = QByteArray(length, 'c') + '\r';
    const QString chosen = path(QStringLiteral("long.orv"));
    WriteFileBytes(chosen, lines.join('\n'));

    m_dialogs->nextFilePath = chosen;
    m_form->OpenClick();

    QCOMPARE(m_dialogs->errors(), QStringList());
    QStringList expected {QStringLiteral("Load  done")};
    if (!told.isEmpty())
        expected << told;
    QCOMPARE(m_dialogs->informations(), expected);
    QVERIFY(cellsEnabled(true));

    const QString saved = path(QStringLiteral("saved.orv"));
    checkSaveWorks(saved);
    const QByteArrayList savedLines = ReadFileBytes(saved).split('\n');
    for (const int line : longLines) {
        const QByteArray kept = told.isEmpty() && length != kMaxTextLength
            ? QByteArray(line % 2 ? "" : "I")
            : QByteArray(kMaxTextLength, 'c');
        QVERIFY2(savedLines.value(line - 1) == kept + '\r', qPrintable(QString::number(line)));
    }
}

// Killed while it saves, however and wherever, the program leaves the target
// either as it was or as the save makes it, whole, and no temporary file.
void TestFileFaults::killedSave_data()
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

void TestFileFaults::killedSave()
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

void TestFileFaults::saveLongNames_data()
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
void TestFileFaults::saveLongNames()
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

void TestFileFaults::saveUnderFileSizeLimit_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replaced file") << false;
    QTest::newRow("file with other hard links, written in place") << true;
}

// Past a limit on file sizes the save fails like a full disk, and the
// program lives on; the earlier file stays whole and no temporary is left.
void TestFileFaults::saveUnderFileSizeLimit()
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

void TestFileFaults::saveKeepsWhatTheFileIs_data()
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
void TestFileFaults::saveKeepsWhatTheFileIs()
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

void TestFileFaults::watcherLeavesOthersFiles_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("the name is another running program's") << true;
    QTest::newRow("the name is a killed run's stale file") << false;
}

// A save that dies while it watches a name it did not make (the name was
// taken when it tried it) never renames that file over its target: a file
// another program holds is left to it, even once that program has let go of
// it elsewhere, and a stale one goes.
void TestFileFaults::watcherLeavesOthersFiles()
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

void TestFileFaults::staleTemporaries_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("a Save into the folder") << "save";
    QTest::newRow("a Run into the folder") << "run";
    QTest::newRow("start-up in the folder") << "start-up";
}

// The temporaries a killed run left in a folder go at the next Save, Run or
// start-up there; the ones another running program holds locked, another
// user's, and files merely named alike stay.
void TestFileFaults::staleTemporaries()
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

void TestFileFaults::exportUnderFileSizeLimit_data()
{
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("Run in the window") << false;
    QTest::newRow("--export under ulimit -f 0") << true;
}

// Under a limit on file sizes that no export file fits, Run fails and the
// previous export stays whole: no file is left empty beside the others.
void TestFileFaults::exportUnderFileSizeLimit()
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

// Eight exports into one folder at once, round after round, while readers
// read the four files without pause: every file any reader sees, and every
// file left after a round, is one export's whole, never torn or of two
// circuits. CALVEX_TEST_ROUNDS sets the rounds, for a longer run.
void TestFileFaults::concurrentExports()
{
    constexpr int kRuns = 8;
    const int rounds = std::max(1, qEnvironmentVariableIntValue("CALVEX_TEST_ROUNDS"));
    const int roundCount = rounds > 1 ? rounds : 6;
    const QString out = path(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(out));
    // Circuits whose four files differ between any two of them; each one's
    // files as an export alone writes them.
    std::array<std::set<QByteArray>, 4> valid;
    for (int i = 0; i < kRuns; ++i) {
        const QString name = QStringLiteral("c%1.orv").arg(i);
        const QString alone = path(QStringLiteral("alone%1").arg(i));
        QVERIFY(QDir().mkdir(alone));
        QByteArrayList lines
            = circuitFile(QByteArray::number(1 + i), QByteArray::number(16 - i)).split('\n');
        for (int k = 0; k < kCells; ++k)
            lines[10 + 2 * k] = QByteArray::number((k * 7 + i * 13) % 700 - 350) + '\r';
        WriteFileBytes(path(name), lines.join('\n'));
        const Outcome outcome = RunWithoutDisplay(
            QStringLiteral(CALVEX_PROGRAM),
            {QStringLiteral("--export"), name, QStringLiteral("--output"), alone}, m_dir->path());
        QCOMPARE(outcome.status, 0);
        for (std::size_t k = 0; k < 4; ++k)
            valid[k].insert(ReadFileBytes(alone + QLatin1Char('/') + kExportFiles[k]));
    }
    for (std::size_t k = 0; k < 4; ++k)
        QCOMPARE(int(valid[k].size()), kRuns);

    std::atomic<bool> stop {false};
    std::atomic<int> reads {0};
    std::atomic<int> bad {0};
    std::mutex badMutex;
    QStringList badReads;
    const auto check = [&](std::size_t k, const QByteArray &bytes, const char *when) {
        if (valid[k].count(bytes))
            return;
        ++bad;
        const std::lock_guard<std::mutex> lock(badMutex);
        if (badReads.size() < 5)
            badReads << QStringLiteral("%1 %2: %3 bytes")
                            .arg(QLatin1String(when), kExportFiles[k])
                            .arg(bytes.size());
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                for (std::size_t k = 0; k < 4; ++k) {
                    QFile file(out + QLatin1Char('/') + kExportFiles[k]);
                    if (!file.open(QIODevice::ReadOnly))
                        continue; // none yet
                    check(k, file.readAll(), "read");
                    ++reads;
                }
            }
        });
    }
    for (int round = 0; round < roundCount && bad == 0; ++round) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < kRuns; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->setWorkingDirectory(m_dir->path());
            runs.back()->start(QStringLiteral(CALVEX_PROGRAM),
                               {QStringLiteral("--export"), QStringLiteral("c%1.orv").arg(i),
                                QStringLiteral("--output"), out});
        }
        for (const auto &run : runs) {
            QVERIFY(run->waitForFinished(60 * 1000));
            QCOMPARE(run->exitCode(), 0);
        }
        for (std::size_t k = 0; k < 4; ++k)
            check(k, ReadFileBytes(out + QLatin1Char('/') + kExportFiles[k]), "after a round");
    }
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    QVERIFY2(bad == 0,
             qPrintable(QStringLiteral("%1 of %2 reads: ").arg(bad).arg(reads)
                        + badReads.join(QStringLiteral("; "))));
    QVERIFY(reads > 0);
    // Nothing but the four files is left.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 4);
    qInfo("%d rounds of %d exports, %d reads", roundCount, kRuns, int(reads));
}

void TestFileFaults::commandLineEscapes_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("a name that clears the screen")
        << QByteArray("a\x1b[2J.orv") << QByteArray("1")
        << QByteArray("a\\e[2J.orv: No auto fill\n") << QByteArray();
    QTest::newRow("a name with a newline")
        << QByteArray("two\nlines.orv") << QByteArray("1")
        << QByteArray("two\\nlines.orv: No auto fill\n") << QByteArray();
    QTest::newRow("a name with a C1 control and DEL")
        << QByteArray("c1\xc2\x9b\x7f.orv") << QByteArray("1")
        << QByteArray("c1\\x9b\\x7f.orv: No auto fill\n") << QByteArray();
    QTest::newRow("a text that retitles the terminal")
        << QByteArray("t.orv") << QByteArray("\x1b]0;title\x07") << QByteArray()
        << QByteArray("calvex: t.orv: '\\e]0;title\\a' is not a valid integer value.\n");
    QTest::newRow("a text that sets the clipboard, tabs and a C1 byte")
        << QByteArray("t.orv") << QByteArray("\x1b]52;c;aGk=\x1b\\\t\x9d") << QByteArray()
        << QByteArray(
               "calvex: t.orv: '\\e]52;c;aGk=\\e\\\\t\\x9d' is not a valid integer value.\n");
}

// Whatever a file name or a text from the file holds, the command line's
// lines reach the terminal with their control characters escaped, one line
// for each file.
void TestFileFaults::commandLineEscapes()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, firstLine);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QByteArrayList lines = circuitFile("1", "1").split('\n');
    lines[0] = firstLine + '\r';
    const QString file = QFile::decodeName(name);
    WriteFileBytes(path(file), lines.join('\n'));

    const Outcome outcome = RunWithoutDisplay(QStringLiteral(CALVEX_PROGRAM),
                                              {QStringLiteral("--export"), file}, m_dir->path());
    QCOMPARE(outcome.out, out);
    QCOMPARE(outcome.err, err);
    QCOMPARE(outcome.status, err.isEmpty() ? 0 : 1);
}

void TestFileFaults::closedStandardStreams_data()
{
    QTest::addColumn<QString>("redirection");
    QTest::addColumn<QString>("circuit");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("standard output closed")
        << ">&-"
        << "good.orv" << 1 << QByteArray()
        << QByteArray("calvex: standard output: Bad file descriptor\n");
    QTest::newRow("standard error closed, a file that fails")
        << "2>&-"
        << "bad.orv" << 1 << QByteArray() << QByteArray();
    QTest::newRow("standard input closed")
        << "<&-"
        << "good.orv" << 0 << QByteArray("good.orv: No auto fill\n") << QByteArray();
}

// A closed standard stream is no descriptor for Qt to take: the line meant
// for standard output is lost as the user asked, told on standard error
// with status 1, and no file or pipe of the program's gets it.
void TestFileFaults::closedStandardStreams()
{
    QFETCH(QString, redirection);
    QFETCH(QString, circuit);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    WriteFileBytes(path(QStringLiteral("good.orv")), circuitFile("1", "1"));
    QByteArrayList lines = circuitFile("1", "1").split('\n');
    lines[0] = "x\r";
    WriteFileBytes(path(QStringLiteral("bad.orv")), lines.join('\n'));

    const Outcome outcome
        = RunWithoutDisplay(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"),
                             QStringLiteral("exec \"$0\" --export %1 %2").arg(circuit, redirection),
                             QStringLiteral(CALVEX_PROGRAM)},
                            m_dir->path());
    QCOMPARE(outcome.status, status);
    QCOMPARE(outcome.out, out);
    QCOMPARE(outcome.err, err);
    if (circuit == QLatin1String("good.orv"))
        QCOMPARE(ReadFileBytes(path(kExportFiles[0])), QByteArray("1 1"));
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
void TestFileFaults::saveAfterSave()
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

void TestFileFaults::errorReportShortensHugeTexts_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    const QString q(QLatin1Char('\''));
    const QString head(kDisplayedEnds, QLatin1Char('h'));
    const QString tail(kDisplayedEnds, QLatin1Char('t'));
    const QString middle(1000, QLatin1Char('m'));
    const QString whole(kDisplayedWhole, QLatin1Char('w'));
    const QString leftOut = QStringLiteral("\u2026 (1000 characters left out) \u2026");
    const QString integer = QStringLiteral("' is not a valid integer value");
    const QString range = QStringLiteral("' is not a valid number of qubits: it must be 0 to 8");
    const QString stop = QStringLiteral(".");

    QTest::newRow("short text") << q + QStringLiteral("abc") + integer
                                << q + QStringLiteral("abc") + integer + stop;
    QTest::newRow("longest text shown whole") << q + whole + integer << q + whole + integer + stop;
    QTest::newRow("long quoted text")
        << q + head + middle + tail + integer << q + head + leftOut + tail + integer + stop;
    QTest::newRow("quotes inside the text") << q + q + head.mid(1) + middle + tail.chopped(1) + q
            + integer << q + q + head.mid(1) + leftOut + tail.chopped(1) + q + integer + stop;
    QTest::newRow("range error") << q + head + middle + tail + range
                                 << q + head + leftOut + tail + range + stop;
    QTest::newRow("nothing quoted") << head + middle + tail << head + leftOut + tail + stop;
    // A character outside the basic plane is never cut in two.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("surrogate pairs at the cuts")
        << q + head.chopped(1) + pair + middle.chopped(2) + pair + tail.chopped(1) + integer
        << q + head.chopped(1) + QStringLiteral("\u2026 (1002 characters left out) \u2026")
            + tail.chopped(1) + integer + stop;
}

void TestFileFaults::errorReportShortensHugeTexts()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    std::unique_ptr<QMessageBox> box(MakeErrorReportBox(m_form.get(), message));
    QCOMPARE(box->text(), shown);
}

QTEST_MAIN(TestFileFaults)
#include "tst_filefaults.moc"
