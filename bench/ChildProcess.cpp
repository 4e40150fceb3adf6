/*
 * Starts a program with posix_spawn, waits for it to end, and returns its figures or nullopt with
 * a message in *error. Both entry points prepare the child's environment, arguments and file
 * actions first, so that little besides the spawn falls after the clock reading. They then drain
 * any pipe to its end before reaping the child. RunColdStart takes its figures from the key=value
 * report the child prints, while RunProgram times the run itself and opens a pipe only when a
 * peak-memory program is given.
 */
#include "ChildProcess.h"

#include "FirstPaint.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <fcntl.h>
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
    // The inherited entry is dropped before the new one is appended, so that the name appears once
    // and the child's lookup cannot meet the old value first.
    for (char **entry = environ; *entry; ++entry) {
        if (!QByteArray(*entry).startsWith("QT_QPA_PLATFORM="))
            env.emplace_back(*entry);
    }
    env.push_back("QT_QPA_PLATFORM=" + platform);
    return env;
}

// Splits the report at white space and returns the number after name=, so "paint_ns=120
// hwm_kib=900" gives 900 for hwm_kib. A missing name gives -1, and text that is not a number gives
// 0.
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

// What a child wrote to its end of the pipe, up to its end.
QByteArray readAllAndClose(int fd)
{
    QByteArray report;
    char buffer[256];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before data arrives; that is neither the end nor a
        // failure.
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the pipe. Other errors also stop the loop, and what was read so far
        // is still returned.
        if (got <= 0)
            break;
        report.append(buffer, got);
    }
    ::close(fd);
    return report;
}

} // namespace

std::optional<ColdStart> RunColdStart(const QString &program, const QByteArray &platform,
                                      QString *error)
{
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> env = childEnvironment(platform);
    // These are bare pointers into env's byte arrays, so env must stay unchanged until posix_spawn
    // returns. The null pointer ends the list.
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
    // The child carries out the actions in the order they are added. The write end must become
    // stdout before closefrom closes the descriptors above stderr.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // Nothing of this process's state reaches the child: not its descriptors
    // (dialogs' watchers, the windows' event queues), not its working folder.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The exec comes after this step, so a relative program path would be looked up from the root
    // folder.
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

    // Read before waitpid: a child that fills the pipe blocks until someone reads, and would never
    // exit. The end is seen only because the parent has already closed its own write end.
    const QByteArray report = readAllAndClose(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }

    result.paintedNs = field(report, "paint_ns");
    result.peakKiB = field(report, "hwm_kib");
    // WEXITSTATUS means something only after WIFEXITED. A report without paint_ns gives -1 and is
    // refused here even when the exit status is 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || result.paintedNs <= 0) {
        *error = QStringLiteral("%1 on %2 failed: %3")
                     .arg(program, QString::fromLatin1(platform),
                          QString::fromLocal8Bit(report.trimmed()));
        return std::nullopt;
    }
    return result;
}

std::optional<ProgramRun> RunProgram(const QString &program, const QStringList &arguments,
                                     const QString &folder, QString *error,
                                     const QString &peakMemory)
{
    // As a user without a display starts it: the headless modes must not
    // depend on one, and the floor meets the same environment.
    std::vector<QByteArray> env;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray text(*entry);
        if (!text.startsWith("DISPLAY=") && !text.startsWith("WAYLAND_DISPLAY=")
            && !text.startsWith("QT_QPA_PLATFORM="))
            env.push_back(text);
    }
    std::vector<char *> envp;
    for (QByteArray &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const QByteArray path = QFile::encodeName(peakMemory.isEmpty() ? program : peakMemory);
    // With peakMemory m, program p and argument a, the list is m p a and m is what gets spawned;
    // without peakMemory it is p a.
    std::vector<QByteArray> args {path};
    if (!peakMemory.isEmpty())
        args.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        args.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray where = QFile::encodeName(folder);

    // -1 marks an end that was never opened, which the closing and reading steps below test for.
    int pipeFds[2] = {-1, -1};
    if (!peakMemory.isEmpty() && ::pipe(pipeFds) != 0) {
        *error = QStringLiteral("pipe failed");
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (peakMemory.isEmpty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        // As in RunColdStart, this has to come before closefrom, which closes the pipe's original
        // descriptors.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // Relative paths among the arguments are therefore resolved in folder.
    posix_spawn_file_actions_addchdir_np(&actions, where.constData());

    ProgramRun result;
    pid_t pid = 0;
    const qint64 start = MonotonicNanoseconds();
    const int spawned
        = posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0)
        ::close(pipeFds[1]);
    // posix_spawn returns the error number itself; only after 0 is there a child to read from and
    // reap.
    if (spawned != 0) {
        if (pipeFds[0] >= 0)
            ::close(pipeFds[0]);
        *error = QStringLiteral("cannot start %1").arg(program);
        return std::nullopt;
    }
    const QByteArray report = pipeFds[0] >= 0 ? readAllAndClose(pipeFds[0]) : QByteArray();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    // Taken after waitpid, so the child's own shutdown counts towards the time.
    result.elapsedNs = MonotonicNanoseconds() - start;
    // Without peakMemory the field keeps its -1. A report that is not a number gives 0.
    if (!peakMemory.isEmpty())
        result.peakKiB = report.trimmed().toLongLong();
    // A child ended by a signal has no exit status, so the message shows -1 for it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = QStringLiteral("%1 %2 failed (status %3)")
                     .arg(program, arguments.join(QLatin1Char(' ')).left(200))
                     .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return std::nullopt;
    }
    return result;
}
