#include "ChildProcess.h"

#include "FirstPaint.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// posix_spawn rather than QProcess: no fork of this large process and no
// event loop between the clock reading and the exec.
std::vector<QByteArray> childEnvironment(const QByteArray &platform)
{
    std::vector<QByteArray> env;
    for (char **entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith("QT_QPA_PLATFORM="))
            env.emplace_back(*entry);
    }
    env.push_back("QT_QPA_PLATFORM=" + platform);
    return env;
}

qint64 field(const QByteArray &report, const char *name)
{
    const QList<QByteArray> parts = report.simplified().split(' ');
    const QByteArray prefix = QByteArray(name) + '=';
    for (const QByteArray &part : parts) {
        if (part.startsWith(prefix))
            return part.mid(prefix.size()).toLongLong();
    }
    return -1;
}

} // namespace

std::optional<ColdStart> RunColdStart(const QString &program, const QByteArray &platform,
                                      QString *error)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> env = childEnvironment(platform);
    std::vector<char *> envp;
    for (QByteArray &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    QByteArray arg0 = path;
    char *argv[] = {arg0.data(), nullptr};

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        *error = QStringLiteral("pipe failed");
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Nothing of this process's state reaches the child: not its descriptors
    // (dialogs' watchers, the windows' event queues), not its working folder.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawn_file_actions_addchdir_np(&actions, "/");

    ColdStart result;
    pid_t pid = 0;
    result.spawnedNs = MonotonicNanoseconds();
    const int spawned = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        *error = QStringLiteral("cannot start %1").arg(program);
        return std::nullopt;
    }

    QByteArray report;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        report.append(buffer, got);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }

    result.paintedNs = field(report, "paint_ns");
    result.peakKiB = field(report, "hwm_kib");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || result.paintedNs <= 0) {
        *error = QStringLiteral("%1 on %2 failed: %3")
                     .arg(program, QString::fromLatin1(platform),
                          QString::fromLocal8Bit(report.trimmed()));
        return std::nullopt;
    }
    return result;
}
