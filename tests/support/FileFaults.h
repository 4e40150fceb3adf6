#pragma once

// What the tests of file faults share, on Qt Core alone: the export files
// and circuit files they use, and faults made for real (a disk that is
// full, no descriptor left). Header only.

#include "support/CircuitFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace FileFaults {

inline const std::array<QString, 4> kExportFiles
    = {QStringLiteral("QuantLinstp.txt"), QStringLiteral("QuantReg.txt"),
       QStringLiteral("QuantPhase.txt"), QStringLiteral("QuantGate.txt")};
// The four files for the circuit startEditing() makes.
inline const std::array<QByteArray, 4> kExported
    = {QByteArray("2 3"), QByteArray("NoP 1 "), QByteArray("45 0 -360 +7 $10 0 "),
       QByteArray("1 2 3 0 9 0 ")};
inline const QByteArray kEarlier("earlier contents\r\n");
inline const QString kDone = QStringLiteral("Export to text files done");

// A circuit file as the program writes it: n x s, every initial state
// "NoP", every cell an empty phase and "I".
inline QByteArray circuitFile(const QByteArray &qubits, const QByteArray &steps)
{
    return CircuitFileOf(BlankCircuit(qubits, steps));
}

inline bool setMode(const QString &path, mode_t mode)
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

// Every file and device this process holds open, by path, counted from
// /proc/self/fd; pipes, sockets, folders and the event descriptors that Qt's
// file dialogs keep are left out.
inline QStringList openFiles()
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

} // namespace FileFaults

Q_DECLARE_METATYPE(FileFaults::Fault)
