// What is not a plain file of the user's: a FIFO, a socket or a device met
// by Open, Save and Run, and a symbolic link planted in a shared folder met
// by Save, Run and --picture. Refused at once, nothing written, nothing left
// open.

#include "support/FileFaults.h"
#include "support/FolderSnapshot.h"
#include "support/ProgramRun.h"
#include "support/WindowFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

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

enum class Special { Fifo, Socket, ZeroDevice };

// Who owns a symbolic link at a name the program writes, and where it is.
enum class LinkPlace {
    OthersInSharedFolder, // another user's, in a sticky folder all may write
    OthersInPlainFolder, // another user's, in a folder only its owner writes
    FolderOwnersInSharedFolder, // the shared folder's owner's
    OwnInSharedFolder, // the user's own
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

} // namespace

Q_DECLARE_METATYPE(Special)
Q_DECLARE_METATYPE(LinkPlace)

using namespace FileFaults;

class TestFileKinds : public QObject, private WindowFaultsFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUpWindow(); }
    void cleanup() { tearDownWindow(); }

    void notPlainFiles_data();
    void notPlainFiles();
    void plantedLinks_data();
    void plantedLinks();
};

void TestFileKinds::notPlainFiles_data()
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
void TestFileKinds::notPlainFiles()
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

void TestFileKinds::plantedLinks_data()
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
void TestFileKinds::plantedLinks()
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

QTEST_MAIN(TestFileKinds)
#include "tst_filekinds.moc"
